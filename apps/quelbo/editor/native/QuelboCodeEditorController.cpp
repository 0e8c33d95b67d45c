// The native editor's coordinator: documents, view state, edits, status,
// and the bridge's operations.
#include "QuelboCodeEditorController.h"

#include "apps/quelbo/editor/core/QuelboTextDiff.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboLineNumberRulerView.h"
#include "QuelboCodeEditorView.h"
#include "apps/quelbo/editor/common/QuelboMarkerColors.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentViewState.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFile>
#include <QLayout>
#include <QElapsedTimer>
#include <QDebug>
#include <QFileInfo>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTimer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

bool sameFile(const std::optional<QUrl> &a, const std::optional<QUrl> &b)
{
    if (!a || !b)
        return !a && !b;
    return keyOf(*a) == keyOf(*b);
}

} // namespace

QuelboCodeEditorController::QuelboCodeEditorController(QuelboEditorModelsRef models,
                                                       std::shared_ptr<QuelboLanguageService> service)
    : workspace(std::move(models)), bridge(workspace ? &workspace->bridge : nullptr),
      languageService_(service                           ? std::move(service)
                       : workspace && workspace->language ? workspace->language
                                                          : std::make_shared<QuelboLanguageService>())
{
    namespace C = QuelboMarkerColors;
    keywordColor = C::blue;
    numberColor = C::orange;
    functionColor = C::teal;
    stringColor = C::green;
    commentColor = C::secondaryLabel();
    typeColor = C::teal;
    attributeColor = C::purple;

    highlightTimer_ = new QTimer(this);
    highlightTimer_->setSingleShot(true);
    highlightTimer_->setInterval(55);
    connect(highlightTimer_, &QTimer::timeout, this, [this] { highlightNow(pendingHighlightDecorations_); });
    foldTimer_ = new QTimer(this);
    foldTimer_->setSingleShot(true);
    if (bridge)
        bridge->attach(this);
}

QuelboCodeEditorController::~QuelboCodeEditorController()
{
    if (!tornDown_)
        teardown();
}

// ---- Bridge -----------------------------------------------------------------------

// The view answers for the document only once it shows the selected file:
// just after a switch (the load starts a turn later) or in a newly made
// editor it still holds another file's text, or none.
bool QuelboCodeEditorController::hasTextView() const
{
    return textView && !loadFailed_ && !backgroundLoadRunning_ && workspace
           && sameFile(loadedURL, workspace->tabs.selectedFileURL());
}

QString QuelboCodeEditorController::fileText() const
{
    if (!textView)
        return {};
    // The plain mode's cuts never leave the view.
    if (!usesCRLF_ && !byteOrderMark_)
        return textView->fileText();
    QString text = textView->fileText();
    if (usesCRLF_)
        text.replace(u'\n', QStringLiteral("\r\n"));
    if (byteOrderMark_)
        text.prepend(QChar(0xFEFF));
    return text;
}

QString QuelboCodeEditorController::text() const { return fileText(); }

// A file shown for reading only (outside the project) takes no typing.
bool QuelboCodeEditorController::acceptsEdits(const QUrl &url) const
{
    return !workspace || workspace->documents.acceptsEdits(url);
}

QuelboEditorSelection QuelboCodeEditorController::selectedRange() const
{
    if (!textView)
        return {};
    const Range range = textView->pieceMap().fileRange(textView->selectedRange());
    return {range.location, range.length};
}

void QuelboCodeEditorController::loadDocument() { loadDocument(true, 0, 1); }

void QuelboCodeEditorController::performCommand(const QString &name) { performEditorCommand(name); }

QuelboEditorResult<void> QuelboCodeEditorController::replaceContentUndoable(const QString &newText)
{
    if (!hasTextView())
        return std::unexpected(QuelboEditorError::editorUnavailable());
    // The caret keeps its offset in the file's text (the plain mode cuts
    // the new text afresh).
    const qsizetype remembered = textView->pieceMap().fileOffset(textView->selectedRange().location);
    QString normalized = newText;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The file's byte-order mark stays outside the view's text.
    if (byteOrderMark_ && normalized.startsWith(QChar(0xFEFF)))
        normalized.remove(0, 1);
    if (textView->pieceMap().isEmpty()) {
        // Only what differs changes: undo and redo then touch those lines,
        // and undo puts the caret back where it was.
        const auto edits = QuelboTextDiff::smallestEdits(textView->text(), normalized);
        if (!edits.isEmpty() && !textView->replaceRanges(edits))
            return std::unexpected(QuelboEditorError::editorUnavailable());
        return {};
    }
    textView->replaceAllText(normalized);
    textView->setSelectedRange({textView->pieceMap().shownPosition(std::min(normalized.size(), remembered)), 0});
    textView->centerCursor();
    return {};
}

void QuelboCodeEditorController::documentDidMove(const QUrl &from, const QUrl &to)
{
    if (!workspace || !loadedURL || keyOf(*loadedURL) != keyOf(from))
        return;
    saveViewState();
    saveFoldKeys();
    workspace->tabs.moveViewState(from, to, foldedRegionKeys);
    // The text shown is the moved file's: it goes on under the new name,
    // typing included, rather than waiting for a load of the old one.
    loadedURL = to;
}

void QuelboCodeEditorController::reveal(const QUrl &fileURL, qint64 line, qint64 column, qint64 length)
{
    revealLength_ = length;
    if (loadedURL && keyOf(*loadedURL) == keyOf(fileURL)) {
        moveCaret(line, column);
        return;
    }
    ++completionGeneration;
    ++languageFeatureGeneration;
    saveViewState();
    saveFoldKeys();
    keepShownDocument();
    loadedURL = fileURL;
    foldedRegionKeys = storedFoldKeys(fileURL);
    if (textView)
        textView->language = QuelboEditorLanguage::fromFileUrl(fileURL);
    if (showHiddenDocument(fileURL, false, line, column))
        return;
    loadDocument(false, line, column);
}

void QuelboCodeEditorController::saveViewState()
{
    if (!workspace || !loadedURL || !textView || loadFailed_)
        return;
    QuelboDocumentViewState state;
    for (const Range &range : textView->activeSelections())
        state.selections.append({range.location, range.length});
    state.visibleOrigin = QPointF(textView->horizontalScrollBar()->value(), textView->verticalScrollBar()->value());
    workspace->tabs.rememberViewState(*loadedURL, state);
}

void QuelboCodeEditorController::reloadFromDisk()
{
    saveViewState();
    loadDocument(true, 0, 1);
}

// ---- Lifecycle ----------------------------------------------------------------------

void QuelboCodeEditorController::attach(QuelboCodeEditorView *view, QuelboLineNumberRulerView *gutter)
{
    textView = view;
    ruler = gutter;
    if (!view)
        return;
    // Colour and layout passes are no text change; the view tells them apart.
    connect(view, &QuelboCodeEditorView::textDidChange, this, &QuelboCodeEditorController::handleTextChange);
    connect(view, &QuelboCodeEditorView::selectionDidChange, this, [this] {
        updateEditorStatus();
        updateBracketMatch();
    });
    connect(view, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
        if (ruler)
            ruler->update();
        if (dy != 0)
            handleBoundsChange();
    });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { handleBoundsChange(); });
    const QPointer<QuelboCodeEditorController> self(this);
    view->requestLanguageCompletions = [self] {
        if (self)
            self->startLanguageCompletion();
    };
    if (gutter) {
        gutter->onToggleBreakpoint = [self](qint64 line) {
            if (!self || !self->loadedURL || !self->workspace)
                return;
            self->workspace->bookmarks.toggleBreakpoint(*self->loadedURL, line);
            self->updateDecorations();
            self->updateBracketMatch();
        };
        gutter->onSetBreakpointCondition = [self](qint64 line, const std::optional<QString> &condition) {
            if (!self || !self->loadedURL || !self->workspace)
                return;
            self->workspace->bookmarks.setBreakpointCondition(*self->loadedURL, line, condition);
            self->updateDecorations();
            self->updateBracketMatch();
        };
        gutter->onRunTest = [self](const QString &testID) {
            // Whoever hosts the editor runs it (the window hands it to its test runner).
            if (self && self->workspace)
                Q_EMIT self->testRunRequested(testID);
        };
        gutter->onToggleFold = [self](qint64 line) {
            if (self)
                self->toggleFold(line);
        };
    }
}

void QuelboCodeEditorController::update(bool isDark, const QuelboPalette &palette)
{
    if (tornDown_)
        return;
    lastIsDark_ = isDark;
    lastPalette_ = palette;
    applyAppearance(isDark, palette);
    dropHiddenDocumentsOfClosedFiles();
    // With the web engine this editor shows only the files in the plain
    // mode; hidden meanwhile, it keeps the one it shows. Back in place on
    // that file, it tells the window its caret again.
    const bool shown = !bridge || bridge->shownEngine() == QuelboEditorEngine::native;
    if (workspace && !shown)
        stoodAside_ = true;
    if (workspace && shown) {
        if (std::exchange(stoodAside_, false) && sameFile(loadedURL, workspace->tabs.selectedFileURL())
            && hasTextView())
            updateEditorStatus();
        // The document switch happens after the update has returned.
        const std::optional<QUrl> selected = workspace->tabs.selectedFileURL();
        QTimer::singleShot(0, this, [this, selected] { showDocument(selected); });
    }
    // While typing, the pending recolouring brings the decorations up to
    // date once the keys stop; doing it on every keystroke is wasted work.
    if (!(highlightTimer_->isActive() && pendingHighlightDecorations_))
        updateDecorations();
    updateBracketMatch();
}

void QuelboCodeEditorController::teardown()
{
    if (tornDown_)
        return;
    saveViewState();
    saveFoldKeys();
    highlightTimer_->stop();
    foldTimer_->stop();
    ++foldGeneration;
    if (languagePopup)
        languagePopup->close();
    languagePopup = nullptr;
    if (bridge && bridge->nativeCoordinator() == this)
        bridge->detach(this);
    tornDown_ = true;
}

// ---- Documents ---------------------------------------------------------------------------

void QuelboCodeEditorController::showDocument(const std::optional<QUrl> &url)
{
    if (tornDown_ || sameFile(loadedURL, url))
        return;
    ++completionGeneration;
    ++languageFeatureGeneration;
    saveViewState();
    saveFoldKeys();
    keepShownDocument();
    loadedURL = url;
    foldedRegionKeys = url ? storedFoldKeys(*url) : QSet<QString>{};
    if (textView) {
        textView->language = QuelboEditorLanguage::fromFileUrl(url);
        textView->languageCompletionWords.clear();
    }
    if (!url) {
        clearEditorForFailedLoad();
        loadFailed_ = false;
        return;
    }
    if (showHiddenDocument(*url, true, 0, 1))
        return;
    loadDocument(true, 0, 1);
}

void QuelboCodeEditorController::keepShownDocument()
{
    // A failed or unfinished load leaves nothing worth keeping; the next
    // file loads into the same document then.
    if (!textView || !loadedURL || loadFailed_ || backgroundLoadRunning_)
        return;
    const QString key = keyOf(*loadedURL);
    if (const auto older = hiddenDocuments_.take(key); older.document && older.document != textView->document())
        older.document->deleteLater();
    hiddenDocuments_.insert(key, {textView->document(), usesCRLF_, byteOrderMark_, plainMode_});
    textView->showTextDocument(textView->makeDocument());
}

bool QuelboCodeEditorController::showHiddenDocument(const QUrl &url, bool restoringViewState, qint64 line, qint64 column)
{
    const HiddenDocument hidden = hiddenDocuments_.take(keyOf(url));
    if (!hidden.document || !textView)
        return false;
    // A big file loads in pieces as before; an edit given up or a change on
    // disk since the file was shown needs a fresh load.
    QString shown = hidden.document->toRawText();
    shown.replace(QChar::ParagraphSeparator, u'\n');
    const QString kept = hidden.plainMode ? QuelboCodeEditorView::readPieces(hidden.document).fileText(shown) : shown;
    LoadedText onDisk;
    if (QFileInfo(url.toLocalFile()).size() > backgroundLoadBytes)
        onDisk.failure = QString();
    else
        onDisk = readDocument(url);
    if (onDisk.failure || hidden.plainMode != isPlainDocument(url) || onDisk.text != kept || onDisk.usesCRLF != hidden.usesCRLF || onDisk.byteOrderMark != hidden.byteOrderMark) {
        hidden.document->deleteLater();
        return false;
    }
    ++loadGeneration_; // a load still putting pieces in stops
    backgroundLoadRunning_ = false;
    releaseScrollBarAfterLoad();
    QTextDocument *previous = textView->document();
    isLoading = true;
    textView->showTextDocument(hidden.document);
    textView->setPieced(hidden.plainMode);
    if (hidden.plainMode)
        textView->language = QuelboEditorLanguage::plainText;
    isLoading = false;
    previous->deleteLater();
    usesCRLF_ = hidden.usesCRLF;
    byteOrderMark_ = hidden.byteOrderMark;
    plainMode_ = hidden.plainMode;
    textView->setReadOnly(false);
    loadFailed_ = false;
    textView->primeText(shown);
    finishLoad(url, restoringViewState, line, column);
    return true;
}

void QuelboCodeEditorController::dropHiddenDocumentsOfClosedFiles()
{
    if (!workspace || hiddenDocuments_.isEmpty())
        return;
    QSet<QString> open;
    for (const QUrl &url : workspace->tabs.openFiles())
        open.insert(keyOf(url));
    for (auto entry = hiddenDocuments_.begin(); entry != hiddenDocuments_.end();) {
        if (open.contains(entry.key())) {
            ++entry;
            continue;
        }
        if (entry->document)
            entry->document->deleteLater();
        entry = hiddenDocuments_.erase(entry);
    }
}

void QuelboCodeEditorController::clearEditorForFailedLoad()
{
    if (!textView)
        return;
    isLoading = true;
    textView->setPlainText(QString());
    textView->clearUndoHistory();
    textView->setReadOnly(true);
    isLoading = false;
    loadFailed_ = true;
    plainMode_ = false;
    foldRegions.clear();
    if (ruler) {
        ruler->setLineCount(1);
        ruler->foldStartLines.clear();
        ruler->foldedLines.clear();
    }
}

bool QuelboCodeEditorController::isPlainDocument(const QUrl &url) const
{
    return workspace && workspace->documents.isPlainDocument(url);
}

QuelboCodeEditorController::LoadedText QuelboCodeEditorController::readDocument(const QUrl &url, bool plainMode)
{
    LoadedText loaded;
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    // A named pipe or device is refused without being opened.
    const auto read = QuelboRegularFile::readAll(url.toLocalFile());
    if (!read) {
        loaded.failure = QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened. %2").arg(name, read.error());
        return loaded;
    }
    const QByteArray &bytes = *read;
    const auto encoding = QuelboTextUtil::stringEncoding(bytes).value_or(QStringConverter::Utf8);
    // The decoder drops the byte-order mark; the save puts it back.
    loaded.byteOrderMark = encoding == QStringConverter::Utf8 && bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    loaded.text = decoder.decode(bytes);
    if (decoder.hasError()) {
        loaded.failure = QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened because the text encoding of its "
                                        "contents can\u2019t be determined.")
                             .arg(name);
        loaded.text.clear();
        return loaded;
    }
    // The editor holds "\n" between lines; a CR LF file gets its endings back
    // whenever its text leaves the editor.
    loaded.usesCRLF = loaded.text.contains(QStringLiteral("\r\n"));
    if (loaded.usesCRLF)
        loaded.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (plainMode) {
        auto cut = QuelboPieceMap::cut(loaded.text);
        loaded.text = std::move(cut.shown);
        loaded.pieces = std::move(cut.map);
    }
    return loaded;
}

void QuelboCodeEditorController::loadDocument(bool restoringViewState, qint64 line, qint64 column)
{
    if (!textView || !loadedURL)
        return;
    const QUrl url = *loadedURL;
    const quint64 generation = ++loadGeneration_;
    // An image or binary file selected while the editor waits hidden (the
    // window shows another view for it) is never read into it; the editor
    // stays empty until a text file comes.
    if (workspace && !textView->isVisible() && workspace->documents.documentKind(url) != QuelboDocumentKind::text) {
        backgroundLoadRunning_ = false;
        clearEditorForFailedLoad();
        return;
    }
    textView->document()->setUndoRedoEnabled(true);
    const bool plain = isPlainDocument(url);
    if (QFileInfo(url.toLocalFile()).size() > backgroundLoadBytes) {
        // Until the text arrives the view is empty, read-only and unsaved-proof.
        clearEditorForFailedLoad();
        backgroundLoadRunning_ = true;
        const QPointer<QuelboCodeEditorController> self(this);
        QuelboFuture::then(
            QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::documents), [url, plain] { return readDocument(url, plain); }),
            this, [self, url, generation, plain, restoringViewState, line, column](const LoadedText &loaded) {
                if (!self || self->loadGeneration_ != generation || !self->textView || !self->loadedURL
                    || keyOf(*self->loadedURL) != keyOf(url))
                    return;
                if (loaded.failure) {
                    self->backgroundLoadRunning_ = false;
                    if (self->workspace)
                        self->workspace->showError(*loaded.failure);
                    return;
                }
                self->usesCRLF_ = loaded.usesCRLF;
                self->byteOrderMark_ = loaded.byteOrderMark;
                self->plainMode_ = plain;
                self->textView->setPieced(plain);
                // Typed as plain text: no pairs closed, no indentation guessed.
                if (plain)
                    self->textView->language = QuelboEditorLanguage::plainText;
                self->textView->document()->setUndoRedoEnabled(false);
                self->insertNextChunk(url, generation, loaded.text, loaded.pieces, 0, 64 * 1024, restoringViewState,
                                      line, column);
            });
        return;
    }
    backgroundLoadRunning_ = false;
    const LoadedText loaded = readDocument(url, plain);
    if (loaded.failure) {
        // Never leave the previous file's text where this file's should be.
        isLoading = false;
        clearEditorForFailedLoad();
        if (workspace)
            workspace->showError(*loaded.failure);
        return;
    }
    usesCRLF_ = loaded.usesCRLF;
    byteOrderMark_ = loaded.byteOrderMark;
    plainMode_ = plain;
    isLoading = true;
    textView->setReadOnly(!acceptsEdits(url));
    loadFailed_ = false;
    prepareViewForText(loaded.text);
    textView->setPieced(plain);
    if (plain) {
        // Typed as plain text: no pairs closed, no indentation guessed.
        textView->language = QuelboEditorLanguage::plainText;
        textView->setPlainText(QString());
        textView->appendShownText(loaded.text, 0, loaded.pieces);
    } else {
        textView->setPlainText(loaded.text);
    }
    releaseScrollBarAfterLoad();
    textView->primeText(loaded.text);
    textView->clearUndoHistory();
    finishLoad(url, restoringViewState, line, column);
}

qsizetype QuelboCodeEditorController::nextLoadPieceSize(qsizetype size, qint64 elapsedNs)
{
    // About 8 ms of the main thread per piece leaves room for painting and
    // input within a frame, on a quiet machine or a busy one.
    constexpr qint64 budgetNs = 8'000'000;
    constexpr qsizetype smallest = 16 * 1024;
    constexpr qsizetype largest = 1024 * 1024;
    const double scaled = double(size) * double(budgetNs) / double(std::max<qint64>(elapsedNs, 1));
    // Grow at most fourfold per step: one quick piece says little.
    return std::clamp<qsizetype>(qsizetype(std::min(scaled, double(size) * 4)), smallest, largest);
}

void QuelboCodeEditorController::insertNextChunk(const QUrl &url, quint64 generation, const QString &text,
                                                    const QuelboPieceMap &pieces, qsizetype offset, qsizetype pieceSize,
                                                    bool restoringViewState, qint64 line, qint64 column)
{
    if (loadGeneration_ != generation || !textView || !loadedURL || keyOf(*loadedURL) != keyOf(url))
        return;
    // One piece per turn of the event loop, ending after a line break (or
    // a cut of the plain mode), so the window answers between the pieces.
    qsizetype end = std::min(text.size(), offset + pieceSize);
    if (end < text.size()) {
        const qsizetype lineEnd = text.indexOf(u'\n', end);
        end = lineEnd < 0 ? text.size() : lineEnd + 1;
    }
    QElapsedTimer timer;
    timer.start();
    isLoading = true;
    if (offset == 0)
        prepareViewForText(text);
    textView->appendShownText(QStringView(text).left(end), offset, pieces);
    isLoading = false;
    if (end < text.size()) {
        const qsizetype next = nextLoadPieceSize(end - offset, timer.nsecsElapsed());
        const QPointer<QuelboCodeEditorController> self(this);
        QTimer::singleShot(0, this, [self, url, generation, text, pieces, end, next, restoringViewState, line, column] {
            if (self)
                self->insertNextChunk(url, generation, text, pieces, end, next, restoringViewState, line, column);
        });
        return;
    }
    releaseScrollBarAfterLoad();
    backgroundLoadRunning_ = false;
    textView->document()->setUndoRedoEnabled(true);
    textView->setReadOnly(!acceptsEdits(url));
    loadFailed_ = false;
    textView->primeText(text);
    textView->clearUndoHistory();
    finishLoad(url, restoringViewState, line, column);
}

void QuelboCodeEditorController::finishLoad(const QUrl &url, bool restoringViewState, qint64 line, qint64 column)
{
    isLoading = true;
    const auto state = workspace ? workspace->tabs.viewState(url) : std::nullopt;
    if (restoringViewState && state) {
        QList<Range> selections;
        for (const auto &range : state->selections)
            selections.append({range.location, range.length});
        textView->applySelections(selections.isEmpty() ? QList<Range>{{0, 0}} : selections);
    } else {
        textView->setSelectedRange({0, 0});
    }
    isLoading = false;
    ++documentRevision;
    if (workspace) {
        // The baseline gets its own copy: sharing the view's text would make
        // the first keystroke copy the whole document.
        QString baseline = fileText();
        baseline.detach();
        workspace->documents.documentDidLoad(baseline, url);
    }
    refreshRulerLineStarts();
    scheduleHighlight(true, true);
    scheduleFoldRecompute(true);
    updateEditorStatus();
    if (restoringViewState)
        restoreVisibleOrigin(url);
    else
        moveCaret(line, column);
    Q_EMIT documentLoaded();
}

void QuelboCodeEditorController::prepareViewForText(const QString &text)
{
    // Any change of the text view's width lays out every line of its
    // document again (the widget's own relayout). A new text changes that
    // width through the gutter's digits and through the vertical scroll bar
    // coming; both are settled here, while the view is still empty.
    if (!textView)
        return;
    const qsizetype lines = text.count(u'\n') + 1;
    const double gutterBefore = ruler ? ruler->ruleThickness : 0;
    if (ruler)
        ruler->setLineCount(lines);
    const bool gutterChanged = ruler && ruler->ruleThickness != gutterBefore;
    // The bar sits in a container of the scroll area that is what shows or hides.
    const bool barShown = textView->verticalScrollBar()->isVisibleTo(textView);
    const bool barNeeded = lines * qsizetype(textView->fontMetrics().lineSpacing()) > textView->viewport()->height();
    if (!gutterChanged && (barShown || !barNeeded))
        return;
    const bool wasLoading = isLoading;
    isLoading = true;
    if (!textView->document()->isEmpty())
        textView->setPlainText(QString());
    isLoading = wasLoading;
    if (gutterChanged) {
        if (QWidget *host = textView->parentWidget(); host && host->layout())
            host->layout()->activate();
    }
    if (barNeeded && !barShown) {
        textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scrollBarHeldForLoad_ = true;
    }
}

void QuelboCodeEditorController::releaseScrollBarAfterLoad()
{
    // The text is in and needs the bar: handing it back changes nothing.
    if (scrollBarHeldForLoad_ && textView)
        textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollBarHeldForLoad_ = false;
}

void QuelboCodeEditorController::refreshRulerLineStarts()
{
    if (ruler && textView)
        ruler->setLineCount(textView->document()->blockCount() - textView->pieceMap().cuts().size());
}

void QuelboCodeEditorController::restoreVisibleOrigin(const QUrl &url)
{
    if (!workspace)
        return;
    const auto state = workspace->tabs.viewState(url);
    if (!state)
        return;
    const QPointF origin = state->visibleOrigin;
    const QPointer<QuelboCodeEditorController> self(this);
    QTimer::singleShot(0, this, [self, url, origin] {
        if (!self || !self->textView || !self->loadedURL || keyOf(*self->loadedURL) != keyOf(url))
            return;
        // The scroll bars clamp an origin beyond the text.
        self->textView->verticalScrollBar()->setValue(int(origin.y()));
        self->textView->horizontalScrollBar()->setValue(int(origin.x()));
        if (self->ruler)
            self->ruler->update();
    });
}

void QuelboCodeEditorController::moveCaret(qint64 line, qint64 column)
{
    if (!textView)
        return;
    if (!textView->pieceMap().isEmpty()) {
        // Lines and columns are the file's: found in its text, then shown.
        const QString text = textView->fileText();
        // A line past the end is the last one.
        const qsizetype start = lineRange(std::max<qint64>(line, 1), text).value_or(Range{text.lastIndexOf(u'\n') + 1, 0}).location;
        const qsizetype end = text.indexOf(u'\n', start);
        const Range lineAt{start, (end < 0 ? text.size() : end) - start};
        const qsizetype offset = column <= 1 ? 0 : std::min<qsizetype>(column - 1, lineAt.length);
        const qsizetype length = std::min<qsizetype>(std::exchange(revealLength_, 0), lineAt.length - offset);
        textView->setSelectedRange(textView->pieceMap().shownRange({lineAt.location + offset, length}));
        textView->centerCursor();
        textView->setFocus();
        return;
    }
    QTextBlock block = textView->document()->findBlockByNumber(int(std::max<qint64>(line, 1) - 1));
    if (!block.isValid())
        block = textView->document()->lastBlock();
    const qsizetype lineLength = block.length(); // terminator included
    const qsizetype offset = column <= 1 ? 0 : std::min<qsizetype>(column - 1, std::max<qsizetype>(lineLength - 1, 0));
    const qsizetype length = std::min<qsizetype>(std::exchange(revealLength_, 0), std::max<qsizetype>(lineLength - 1 - offset, 0));
    textView->setSelectedRange({std::min<qsizetype>(block.position() + offset, textView->textLength()), length});
    textView->centerCursor();
    textView->setFocus();
}

void QuelboCodeEditorController::saveFoldKeys()
{
    if (workspace && loadedURL)
        workspace->tabs.rememberFoldKeys(*loadedURL, foldedRegionKeys);
}

QSet<QString> QuelboCodeEditorController::storedFoldKeys(const std::optional<QUrl> &url) const
{
    if (!workspace || !url)
        return {};
    return workspace->tabs.foldKeys(*url);
}

void QuelboCodeEditorController::handleTextChange()
{
    if (!textView)
        return;
    // Taken even while loading, so the next report starts from this text.
    const QuelboDocumentTextChange change = textView->takeTextChange();
    if (isLoading)
        return;
    ++documentRevision;
    // Positions in the view's text are not those of a CR LF file's text.
    if (workspace)
        workspace->documents.documentTextDidChange(fileText(), loadedURL,
                                                          usesCRLF_ || byteOrderMark_ || plainMode_ ? std::nullopt
                                                                                                     : std::optional(change));
    refreshRulerLineStarts();
    scheduleHighlight(false, true);
    scheduleFoldRecompute(false);
    updateEditorStatus();
}

void QuelboCodeEditorController::updateEditorStatus()
{
    if (!textView || !workspace || isLoading)
        return;
    // Blocks are the text's lines, so the caret's block gives line and column.
    const qsizetype caret = textView->selectedRange().location;
    const QTextCursor cursor = textView->cursorAt(caret);
    QuelboEditorCaretStatus status;
    status.line = cursor.blockNumber() + 1;
    status.column = cursor.positionInBlock() + 1;
    if (const QuelboPieceMap &pieces = textView->pieceMap(); !pieces.isEmpty()) {
        // The file's line and column: the pieces before the caret's line
        // are no lines, and its own earlier pieces count in the column.
        QTextBlock lineStart = cursor.block();
        while (lineStart.position() > 0 && pieces.isCut(lineStart.position() - 1))
            lineStart = lineStart.previous();
        status.line -= pieces.cutsBefore(cursor.block().position());
        status.column = pieces.fileOffset(caret) - pieces.fileOffset(lineStart.position()) + 1;
    }
    status.lineEnding = usesCRLF_ ? QStringLiteral("CRLF") : QStringLiteral("LF");
    status.usesSpaces = true;
    status.tabSize = 4;
    if (workspace->documents.editorStatus() != status)
        workspace->documents.setEditorStatus(status);
}

// ---- Text helpers ---------------------------------------------------------------------------

std::pair<qint64, qint64> QuelboCodeEditorController::cursorLineAndColumn(const QString &text, qsizetype location)
{
    const qsizetype caret = std::clamp<qsizetype>(location, 0, text.size());
    const QStringView prefix = QStringView(text).left(caret);
    const qint64 line = prefix.count(u'\n');
    const qsizetype lastBreak = prefix.lastIndexOf(u'\n');
    return {line, lastBreak < 0 ? caret : caret - (lastBreak + 1)};
}

std::optional<QString> QuelboCodeEditorController::selectedSymbol(const QString &text, Range selection)
{
    Range range = selection;
    if (range.length == 0) {
        // Letters, digits and "_" around the caret.
        qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
        qsizetype end = start;
        auto isWord = [](QChar c) { return !c.isSurrogate() && (c.isLetterOrNumber() || c == u'_'); };
        while (start > 0 && isWord(text[start - 1]))
            --start;
        while (end < text.size() && isWord(text[end]))
            ++end;
        range = {start, end - start};
    }
    if (range.length == 0 || range.location > text.size())
        return std::nullopt;
    return text.mid(range.location, range.length);
}

std::optional<QuelboTextRange> QuelboCodeEditorController::lineRange(qint64 line, const QString &text)
{
    if (line < 1)
        return std::nullopt;
    qsizetype start = 0;
    for (qint64 current = 1; current < line; ++current) {
        const qsizetype next = text.indexOf(u'\n', start);
        if (next < 0)
            return std::nullopt;
        start = next + 1;
    }
    const qsizetype end = text.indexOf(u'\n', start);
    return Range{start, (end < 0 ? text.size() : end + 1) - start};
}
