#include "QuelboACEEditorCoordinator.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboACEDocumentCopy.h"
#include "QuelboAceDiagnosticsPayload.h"
#include "QuelboAceDocumentPayload.h"
#include "QuelboACEAppearance.h"
#include "QuelboACEKeyRoutingWebView.h"
#include "QuelboACEPageText.h"
#include "QuelboScriptMessageChannel.h"
#include "QuelboAceWebViewBase.h"

#include "apps/quelbo/editor/common/QuelboBreakpointConditionController.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include "apps/quelbo/editor/core/QuelboTextDiff.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/foundation/QuelboCheckerStatusText.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/editor/web/QuelboEditorWebLogging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const QStringList kHandlerNames{QStringLiteral("scriptlog"), QStringLiteral("log"), QStringLiteral("msg"), QStringLiteral("err")};
const QString announceReadyScript = QStringLiteral("window.main && window.main.announce_ready && window.main.announce_ready()");
constexpr qint64 kHandOffWindowMs = 5000;

bool sameURL(const std::optional<QUrl> &a, const std::optional<QUrl> &b)
{
    if (!a || !b)
        return !a && !b;
    return QuelboTextUtil::standardizedFileUrl(*a) == QuelboTextUtil::standardizedFileUrl(*b);
}

// A leading U+FEFF is the file's byte-order mark, not text to edit.
constexpr QChar byteOrderMark(0xFEFF);

// Documents longer than this (in UTF-16 units) reach the page in pieces of this length.
constexpr qsizetype textPieceLength = 512 * 1024;

QString withoutByteOrderMark(const QString &text)
{
    return text.startsWith(byteOrderMark) ? text.mid(1) : text;
}

} // namespace

QuelboACEEditorCoordinator::QuelboACEEditorCoordinator(QuelboEditorModelsRef models, QObject *parent)
    : QuelboWebEditorHooks(parent)
    , model_(std::move(models))
    , language_(model_ && model_->language ? model_->language : std::make_shared<QuelboLanguageService>())
{
    if (model_) {
        bridge_ = &model_->bridge;
        model_->bridge.attach(this);
    }
    askNewName = [this](const QString &word) -> std::optional<QString> {
        bool accepted = false;
        const QString name = QInputDialog::getText(webView_ ? webView_->window() : nullptr, QStringLiteral("Rename Symbol"),
                                                   QStringLiteral("New name:"), QLineEdit::Normal, word, &accepted);
        return accepted ? std::optional(name) : std::nullopt;
    };
}

QuelboACEEditorCoordinator::~QuelboACEEditorCoordinator() { dismantle(); }

QWebEngineView *QuelboACEEditorCoordinator::webView() const { return webView_; }

// ---- host --------------------------------------------------------------------

std::optional<QUrl> QuelboACEEditorCoordinator::pageURL(bool dark)
{
    if (!QuelboAppFolders::aceFolderURL)
        return std::nullopt;
    return QuelboACEAppearance::pageURL(*QuelboAppFolders::aceFolderURL, QuelboThemeManager::shared().aceThemeName(dark), dark);
}

QuelboScriptMessageChannel *QuelboACEEditorCoordinator::makeMessageChannel(QWebEnginePage *page, QObject *parent)
{
    auto *messages = new QuelboScriptMessageChannel(page, kHandlerNames, parent);
    messages->setLateInstallScript(announceReadyScript);
    return messages;
}

void QuelboACEEditorCoordinator::attachWebView(QWebEngineView *webView)
{
    delete messages_;
    takePage(webView, makeMessageChannel(webView->page(), this));
    if (!QuelboAppFolders::aceFolderURL)
        return;
    // The page opens in the theme of the appearance it is shown in: a page
    // that started in the editor's stock light theme would show each file on
    // white for a moment before the dark theme arrived.
    loadLocalPage(webView, pageURL(isDark), QuelboPageCaret::drawnByPage);
}

void QuelboACEEditorCoordinator::adoptLoadingPage(QWebEngineView *webView, QuelboScriptMessageChannel *messages)
{
    delete messages_;
    messages->setParent(this);
    takePage(webView, messages);
    // A page that said it was ready before anyone listened says it again; one
    // still loading says it by itself when its script has run.
    webView->page()->runJavaScript(announceReadyScript);
}

void QuelboACEEditorCoordinator::takePage(QWebEngineView *webView, QuelboScriptMessageChannel *messages)
{
    webView_ = webView;
    messages_ = messages;
    connect(messages_, &QuelboScriptMessageChannel::messageReceived, this, &QuelboACEEditorCoordinator::handleScriptMessage);
    connect(webView->page(), &QWebEnginePage::renderProcessTerminated, this, [this] { pageProcessEnded(); });
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { applicationEnding_ = true; });
    // Settings saves re-send the whole record and the style.
    connect(&QuelboEditorSettingsStore::shared(), &QuelboEditorSettingsStore::changed, this, [self = QPointer(this)] {
        if (self)
            self->applyPreferences();
    });
    if (auto *base = qobject_cast<QuelboAceWebViewBase *>(webView))
        base->showEditorMenu = [self = QPointer(this)](const QPoint &at) {
            if (self)
                self->showEditorMenu(at);
        };
}

void QuelboACEEditorCoordinator::showEditorMenu(const QPoint &globalPosition)
{
    // The same commands as the native editor's menu, enabled as the page's
    // state allows, each done by the editor itself.
    const QPointer<QuelboACEEditorCoordinator> self(this);
    evaluate(QStringLiteral("main.menu_state()")).then(this, [self, globalPosition](const QuelboEditorResult<QVariant> &answer) {
        if (!self || !self->webView_ || !answer)
            return;
        const QVariantMap state = answer->toMap();
        const bool editable = !state.value(QStringLiteral("readOnly")).toBool();
        const bool selected = state.value(QStringLiteral("selection")).toBool();
        auto *menu = new QMenu(self->webView_);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const auto command = [self](const QString &name) {
            return [self, name] {
                if (self)
                    self->evaluate(QuelboActiveEditor::commandScript(name));
            };
        };
        const auto pageAction = [self](QWebEnginePage::WebAction action) {
            return [self, action] {
                if (self && self->webView_)
                    self->webView_->page()->triggerAction(action);
            };
        };
        const auto add = [menu](const QString &text, QKeySequence::StandardKey key, bool enabled, std::function<void()> run) {
            QAction *action = menu->addAction(text, std::move(run));
            action->setShortcut(key);
            action->setShortcutVisibleInContextMenu(true);
            action->setEnabled(enabled);
        };
        add(QStringLiteral("Undo"), QKeySequence::Undo, editable && state.value(QStringLiteral("undo")).toBool(), command(QStringLiteral("undo")));
        add(QStringLiteral("Redo"), QKeySequence::Redo, editable && state.value(QStringLiteral("redo")).toBool(), command(QStringLiteral("redo")));
        menu->addSeparator();
        add(QStringLiteral("Cut"), QKeySequence::Cut, editable && selected, pageAction(QWebEnginePage::Cut));
        add(QStringLiteral("Copy"), QKeySequence::Copy, selected, pageAction(QWebEnginePage::Copy));
        add(QStringLiteral("Paste"), QKeySequence::Paste, editable, pageAction(QWebEnginePage::Paste));
        add(QStringLiteral("Delete"), QKeySequence::Delete, editable && selected, command(QStringLiteral("del")));
        menu->addSeparator();
        add(QStringLiteral("Select All"), QKeySequence::SelectAll, true, command(QStringLiteral("selectall")));
        menu->popup(globalPosition);
    });
}

void QuelboACEEditorCoordinator::editBreakpointCondition(qint64 line, const QPoint &pagePosition)
{
    if (!model_ || !webView_)
        return;
    const auto selected = model_->tabs.selectedFileURL();
    if (!selected)
        return;
    // As in the native editor's gutter: the line gets a breakpoint if it has
    // none, and the popup sets or clears its condition.
    const QUrl fileURL = *selected;
    if (!model_->bookmarks.breakpointLines(fileURL).contains(line))
        model_->bookmarks.toggleBreakpoint(fileURL, line);
    const QHash<qint64, QString> conditions = model_->bookmarks.breakpointConditions(fileURL);
    const std::optional<QString> condition = conditions.contains(line) ? std::optional(conditions.value(line)) : std::nullopt;
    if (breakpointPopup)
        breakpointPopup->close();
    const QPointer<QuelboACEEditorCoordinator> self(this);
    auto *popup = new QuelboBreakpointConditionController(line, condition, [self, fileURL, line](const std::optional<QString> &value) {
        if (self && self->model_)
            self->model_->bookmarks.setBreakpointCondition(fileURL, line, value);
    }, webView_);
    breakpointPopup = popup;
    popup->move(webView_->mapToGlobal(pagePosition + QPoint(QuelboSpacing::small, -QuelboSpacing::regular)));
    popup->show();
}

void QuelboACEEditorCoordinator::dismantle()
{
    if (messages_) {
        messages_->removeAllHandlers();
        messages_->disconnect(this);
    }
    // Work still underway ends against no view: its page calls yield nothing.
    webView_.clear();
    disconnect(&QuelboEditorSettingsStore::shared(), nullptr, this, nullptr);
    if (model_)
        model_->bridge.detach(this);
}

bool QuelboACEEditorCoordinator::showsSelectedFile() const
{
    return !model_ || sameURL(model_->tabs.selectedFileURL(), loadedURL);
}

void QuelboACEEditorCoordinator::update(bool dark)
{
    if (!model_)
        return;
    const std::optional<QUrl> selected = model_->tabs.selectedFileURL();
    closeSessionsOfClosedFiles();
    // A file in the plain mode shows in the native editor: the page, hidden
    // meanwhile, keeps the document it shows and never reads that file.
    if (model_->bridge.shownEngine() != QuelboEditorEngine::ace) {
        // The native editor takes the keys now: none waits for the page.
        if (arriving_)
            expectDocument(std::nullopt);
        stoodAside_ = true;
        applyTheme(dark);
        return;
    }
    if (std::exchange(stoodAside_, false) && reportedStatus_ && documentLoaded_ && sameURL(loadedURL, selected))
        model_->documents.setEditorStatus(*reportedStatus_);
    requestDocument(selected, dark);
    applyTheme(dark);
    setBreakpointLines(model_->bookmarks.breakpointLines(selected));
    setDebugLocation(model_->run.state().debugLocation);
    syncDiagnostics();
}

// The page shows the loaded file's problems in its gutter and under the
// text; they follow every new answer of the checkers.
void QuelboACEEditorCoordinator::syncDiagnostics()
{
    if (!documentReady || !documentLoaded_ || !loadedURL || !model_)
        return;
    const QuelboAceDiagnosticsPayload payload = diagnosticsFor(*loadedURL);
    if (sentDiagnosticsURL_ && sameURL(sentDiagnosticsURL_, loadedURL) && sentDiagnostics_ == payload)
        return;
    sentDiagnosticsURL_ = loadedURL;
    sentDiagnostics_ = payload;
    evaluate(QStringLiteral("main.set_project_diagnostics('") + QuelboACEPageText::recordArgument(payload.toJson()) + QStringLiteral("')"));
}

QuelboAceDiagnosticsPayload QuelboACEEditorCoordinator::diagnosticsFor(const QUrl &url) const
{
    QuelboAceDiagnosticsPayload payload = QuelboAceDiagnosticsPayload::forFile(model_->results.state().diagnostics, url, model_->projectURL);
    // A save's check takes seconds on a big project: meanwhile the marks
    // are the last check's, and the page says a new one runs.
    if (model_->results.isChecking(url))
        payload.checkingNote = QuelboCheckerStatusText::checking(QFileInfo(url.path()).fileName(), {});
    return payload;
}

void QuelboACEEditorCoordinator::requestDocument(const std::optional<QUrl> &url, bool dark)
{
    isDark = dark;
    if (sameURL(requestedURL, url))
        return;
    adoptHandedOffReveal(url);
    ++contentChangeGeneration;
    requestedURL = url;
    expectDocument(url);
    if (documentReady)
        loadRequestedDocumentIfNeeded();
}

void QuelboACEEditorCoordinator::loadRequestedDocumentIfNeeded()
{
    if (!documentReady || !requestedURL || sameURL(loadedURL, requestedURL))
        return;
    // Only the window's selected file is shown.
    if (model_ && !sameURL(model_->tabs.selectedFileURL(), requestedURL))
        return;
    // A reload (the document was let go) reads the file into a new session;
    // a switch shows the session the page kept for the file.
    const bool reload = !loadedURL;
    loadedURL = requestedURL;
    documentLoaded_ = false;
    loadDocument(*requestedURL, !reload);
}

QString QuelboACEEditorCoordinator::sessionKey(const QUrl &url)
{
    return QuelboTextUtil::standardizedFileUrl(url).toString();
}

void QuelboACEEditorCoordinator::closeSessionsOfClosedFiles()
{
    if (!model_ || pageSessions_.isEmpty())
        return;
    QSet<QString> open;
    for (const QUrl &url : model_->tabs.openFiles())
        open.insert(sessionKey(url));
    for (auto entry = pageSessions_.begin(); entry != pageSessions_.end();) {
        if (open.contains(entry.key())) {
            ++entry;
            continue;
        }
        evaluate(QStringLiteral("main.close_document_session('%1')").arg(entry.value()));
        sentBreakpoints_.remove(entry.key());
        entry = pageSessions_.erase(entry);
    }
}

void QuelboACEEditorCoordinator::loadDocument(const QUrl &url, bool mayShowKeptSession)
{
    if (!sameURL(arriving_, url))
        expectDocument(url);
    Q_EMIT documentLoadStarted(url);
    // An image or binary file selected while the page waits hidden is never
    // read into it; the page shows an empty editor until a text file comes.
    if (model_ && model_->documents.documentKind(url) != QuelboDocumentKind::text) {
        failDocument(url, std::nullopt);
        return;
    }
    // A named pipe or device is refused without being opened.
    const auto bytes = QuelboRegularFile::readAll(url.toLocalFile());
    if (!bytes) {
        // The reason alone ("No such file or directory") does not say which file.
        failDocument(url, QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened. %2")
                              .arg(QFileInfo(url.toLocalFile()).fileName(), bytes.error()));
        return;
    }
    const auto text = QuelboACEPageText::decodeFile(*bytes);
    if (!text) {
        failDocument(url, std::nullopt);
        return;
    }
    const QString key = sessionKey(url);
    if (mayShowKeptSession && pageSessions_.contains(key)) {
        // The kept session is shown when it still holds the file's text
        // (an edit given up, or a change on disk, needs a new one).
        const QString pageText = withoutByteOrderMark(*text);
        // The read-only flag, the file's problems and the language state
        // travel with the switch: each as a call of its own would make the
        // page draw the file again.
        QJsonObject extras{{QStringLiteral("readOnly"), model_ && !model_->documents.acceptsEdits(url)}};
        std::optional<QuelboAceDiagnosticsPayload> diagnostics;
        if (model_) {
            diagnostics = diagnosticsFor(url);
            extras.insert(QStringLiteral("diagnostics"), diagnostics->toJson());
        }
        if (sentIntelligence_)
            extras.insert(QStringLiteral("intelligence"), *sentIntelligence_);
        const QString script = QStringLiteral("main.show_document_session('%1', %2, %3, '%4')")
                                   .arg(pageSessions_.value(key))
                                   .arg(pageText.size())
                                   .arg(QuelboACEPageText::textHash(pageText))
                                   .arg(QuelboACEPageText::recordArgument(extras));
        const QString loadedText = *text;
        evaluate(script).then(this, [this, url, key, loadedText, pageText, diagnostics](const QuelboEditorResult<QVariant> &result) {
            if (!sameURL(loadedURL, url))
                return;
            if (result && result->typeId() == QMetaType::QVariantMap) {
                byteOrderMark_ = loadedText.startsWith(byteOrderMark);
                documentLoaded_ = true;
                if (diagnostics) {
                    sentDiagnosticsURL_ = url;
                    sentDiagnostics_ = *diagnostics;
                }
                const QVariantMap shown = result->toMap();
                documentCopy_.reset(shown.value(QStringLiteral("session")).toString(), pageText,
                                    qint64(shown.value(QStringLiteral("sequence")).toDouble()));
                finishDocumentLoad(url, loadedText, true);
                return;
            }
            pageSessions_.remove(key);
            loadDocument(url, false);
        });
        return;
    }
    byteOrderMark_ = text->startsWith(byteOrderMark);
    startDocumentSession(url, withoutByteOrderMark(*text), *text, std::nullopt);
}

// Hands a text to the page as a new session of the file: the file's own
// (`loadedText` is what the file holds), or the host's copy after the page
// went away, with the caret put back.
void QuelboACEEditorCoordinator::startDocumentSession(const QUrl &url, const QString &pageText, const QString &loadedText,
                                                      std::optional<std::pair<qint64, qint64>> restoredCaret)
{
    const QString themeName = currentThemeName(isDark);
    const QuelboEditorSettings settings = QuelboACEAppearance::settingsForPage(QuelboEditorSettingsStore::shared().settings(), isDark, themeName);
    appliedThemeKey = QuelboACEAppearance::themeKey(themeName, QuelboThemeManager::shared().selectedTheme(), isDark);
    QJsonObject record =
        QuelboAceDocumentPayload::forFile(url, pageText.size() > textPieceLength ? QString() : pageText).toJson();
    pageSessions_.insert(sessionKey(url), record.value(QStringLiteral("id")).toString());
    if (pageText.size() > textPieceLength) {
        // A large document goes to the page in pieces, so no single page
        // call carries megabytes; the session is then made from the pieces.
        for (qsizetype at = 0, index = 0; at < pageText.size(); ++index) {
            qsizetype end = std::min(pageText.size(), at + textPieceLength);
            if (end < pageText.size() && pageText[end - 1].isHighSurrogate())
                --end; // never split a character in two
            evaluate(QStringLiteral("main.stage_text_piece(%1,'%2')")
                         .arg(index)
                         .arg(QuelboTextUtil::base64EncodedUTF8(pageText.mid(at, end - at))));
            at = end;
        }
        record.insert(QStringLiteral("staged"), true);
    }
    const QString script = QStringLiteral("main.new_aces_editor_session('") + QuelboACEPageText::recordArgument(record)
                           + QStringLiteral("','") + QString::fromLatin1(settings.toOrderedJson().toBase64())
                           + QStringLiteral("')");
    evaluate(script).then(this, [this, url, loadedText, pageText, restoredCaret](const QuelboEditorResult<QVariant> &result) {
        if (!sameURL(loadedURL, url))
            return; // another document was asked for meanwhile
        if (!result) {
            if (restoredCaret)
                return; // the page went away again; its next start tries once more
            failDocument(url, result.error().description);
            return;
        }
        documentLoaded_ = true;
        pageGone_ = false;
        applyReadOnly(url);
        // The plain mode: no colouring pass over very long lines.
        if (model_ && model_->documents.isPlainDocument(url))
            evaluate(QStringLiteral("ace.edit('editor').session.setMode('ace/mode/text')"));
        // The page splits lines as it likes (a file with mixed line breaks
        // comes back with one kind): the copy then takes the page's text.
        const QVariantMap held = result->toMap();
        documentCopy_.reset(held.value(QStringLiteral("session")).toString(), pageText, 0);
        if (!documentCopy_.matches(qint64(held.value(QStringLiteral("length")).toDouble()),
                                   quint32(held.value(QStringLiteral("hash")).toDouble()))) {
            documentCopy_.invalidate();
            reportWholeText();
        }
        injectAppearanceStyle().then(this, [this, url, loadedText, restoredCaret] {
            if (!sameURL(loadedURL, url))
                return;
            if (!restoredCaret) {
                finishDocumentLoad(url, loadedText, false);
                return;
            }
            syncDecorations();
            sentDiagnosticsURL_.reset(); // a new page session holds none yet
            syncDiagnostics();
            selectLine({restoredCaret->first, restoredCaret->second});
            pushLanguageIntelligence();
            documentArrived(url, true);
        });
    });
}

// ---- the page going away ----------------------------------------------------------

// The renderer ended (killed for memory, crashed): the page and its sessions
// are gone. Until the page is back, the host's copy of the shown document
// answers for it, so a save or a quit never waits on the dead page.
void QuelboACEEditorCoordinator::pageProcessEnded()
{
    if (!webView_)
        return;
    // While the application ends (its process group killed, a quit) the
    // renderer ends with it: a reload would only end again.
    if (QCoreApplication::closingDown() || applicationEnding_) {
        ALog(quelboEditorWebLog()).info(QStringLiteral("the editor page ended while the application ends; not reloading it"));
        return;
    }
    const auto wait = reloadBackoff_.delayAfterEnd(QDateTime::currentMSecsSinceEpoch());
    if (!wait) {
        ALog(quelboEditorWebLog()).error(QStringLiteral("the editor page ended %1 times in a row soon after loading; not reloading it")
                                             .arg(reloadBackoff_.quickEnds()));
        return;
    }
    ALog(quelboEditorWebLog()).error(*wait == 0 ? QStringLiteral("the editor page ended; reloading it")
                                                : QStringLiteral("the editor page ended again; reloading it in %1 ms").arg(*wait));
    pageGone_ = true;
    documentReady = false;
    pageSessions_.clear();
    sentBreakpoints_.clear();
    sentIntelligence_.reset();
    appliedThemeKey.reset();
    ++contentChangeGeneration;
    if (documentLoaded_ && loadedURL && documentCopy_.isValid()) {
        restoredCaret_ = model_ ? std::pair{std::max<qint64>(model_->documents.editorStatus().line, 1),
                                            std::max<qint64>(model_->documents.editorStatus().column, 1)}
                                : std::pair<qint64, qint64>{1, 1};
    } else {
        // Nothing held for the page: the file is read again once it is back.
        restoredCaret_.reset();
        documentLoaded_ = false;
        loadedURL.reset();
    }
    QTimer::singleShot(*wait, this, [self = QPointer(this)] {
        if (!self || !self->webView_ || !QuelboAppFolders::aceFolderURL || QCoreApplication::closingDown() || self->applicationEnding_)
            return;
        loadLocalPage(self->webView_, pageURL(self->isDark), QuelboPageCaret::drawnByPage);
    });
}

void QuelboACEEditorCoordinator::restoreAfterPageEnd()
{
    if (!restoredCaret_ || !loadedURL || !documentCopy_.isValid()) {
        pageGone_ = false;
        return;
    }
    const auto caret = *restoredCaret_;
    restoredCaret_.reset();
    if (model_) {
        model_->showError(QStringLiteral("The editor stopped unexpectedly. Quelbo reopened \u201c%1\u201d with your edits.")
                                    .arg(QFileInfo(loadedURL->toLocalFile()).fileName()));
    }
    startDocumentSession(*loadedURL, documentCopy_.text(), QString(), caret);
}

// A file shown for reading only (outside the project) takes no typing; the
// editor is shared by every session, so each shown file sets it.
void QuelboACEEditorCoordinator::applyReadOnly(const QUrl &url)
{
    const bool readOnly = model_ && !model_->documents.acceptsEdits(url);
    evaluate(QStringLiteral("ace.edit('editor').setReadOnly(%1)").arg(readOnly ? QStringLiteral("true") : QStringLiteral("false")));
}

void QuelboACEEditorCoordinator::finishDocumentLoad(const QUrl &url, const QString &loadedText, bool keptSession)
{
    // A kept session holds its breakpoints: sending them again would only
    // draw the gutter twice. The debugger's line is drawn anew.
    const bool debugHere = requestedDebugLocation && sameURL(requestedDebugLocation->url, url);
    if (!keptSession || debugHere || sentBreakpoints_.value(sessionKey(url)) != breakpointList())
        syncDecorations();
    // Each shown session gets the problems of its own file (a kept one got
    // them with its switch).
    if (!keptSession)
        sentDiagnosticsURL_.reset();
    syncDiagnostics();
    if (pendingRevealPosition) {
        const RevealPlace place = *pendingRevealPosition;
        pendingRevealPosition.reset();
        // This page took the line: a later switch back to the file keeps its own caret.
        if (bridge_)
            static_cast<QuelboActiveEditor *>(bridge_.data())->dropHandedOffReveal();
        selectLine(place);
    }
    if (model_)
        model_->documents.documentDidLoad(loadedText, url);
    pushLanguageIntelligence();
    documentArrived(url, true);
}

// A file that cannot be shown leaves an empty editor that takes no typing,
// never the previous file's text, and the document cannot be read or saved.
void QuelboACEEditorCoordinator::failDocument(const QUrl &url, const std::optional<QString> &message)
{
    documentLoaded_ = false;
    documentCopy_.invalidate();
    pageSessions_.remove(sessionKey(url));
    if (message && model_)
        model_->showError(*message);
    evaluate(QStringLiteral("main.show_unreadable_document()")).then(this, [this, url](const auto &) {
        documentArrived(url, false);
    });
}

bool QuelboACEEditorCoordinator::documentArriving() const
{
    return webView_ && arriving_ && (!model_ || sameURL(model_->tabs.selectedFileURL(), arriving_));
}

bool QuelboACEEditorCoordinator::keysWaitForArrival() const
{
    const auto *keys = qobject_cast<const QuelboACEKeyRoutingWebView *>(webView_.data());
    return (documentArriving() || replayingHeldInput_) && keys && keys->hasHeldInput();
}

void QuelboACEEditorCoordinator::expectDocument(const std::optional<QUrl> &url)
{
    arriving_ = url;
    auto *keys = qobject_cast<QuelboACEKeyRoutingWebView *>(webView_.data());
    if (!keys)
        return;
    if (url)
        keys->holdInput();
    else if (const auto command = std::exchange(keyboardCommandOnArrival_, std::nullopt))
        runThenPassHeldInput(*command);
    else
        keys->passHeldInput();
}

void QuelboACEEditorCoordinator::documentArrived(const QUrl &url, bool shown)
{
    if (sameURL(arriving_, url)) {
        arriving_.reset();
        if (const auto command = std::exchange(keyboardCommandOnArrival_, std::nullopt)) {
            runThenPassHeldInput(*command);
            runArrivalWaits();
        } else {
            replayHeldInput();
        }
    }
    if (shown)
        Q_EMIT documentLoadFinished(url);
    else
        Q_EMIT documentLoadFailed(url);
}

void QuelboACEEditorCoordinator::runArrivalWaits()
{
    // Each waiting read asks again: it settles the keys passed on.
    for (const std::function<void()> &wait : std::exchange(arrivalWaits_, {}))
        wait();
}

void QuelboACEEditorCoordinator::replayHeldInput()
{
    const QPointer<QuelboACEKeyRoutingWebView> keys(qobject_cast<QuelboACEKeyRoutingWebView *>(webView_.data()));
    if (!keys || !keys->hasHeldInput()) {
        if (keys)
            keys->passHeldInput();
        runArrivalWaits();
        return;
    }
    // The keys take another road than the page's scripts: passed on now,
    // they could come before the page's move to the line the file opens at
    // and be undone by it. The page answers this call after the scripts
    // sent before it, so the keys follow them; and they arrive as one burst,
    // in which the list that opens by itself would take a typed Return.
    replayingHeldInput_ = true;
    QuelboFuture::whenFinished(evaluate(QStringLiteral("main.hold_live_completion(true)")), this, [this, keys](const auto &) {
        replayingHeldInput_ = false;
        // A document that set out meanwhile keeps the keys until it shows.
        if (keys && !documentArriving()) {
            keys->passHeldInput();
            runArrivalWaits();
            QuelboFuture::whenFinished(keys->settleInput(), this,
                                       [this](const auto &) { evaluate(QStringLiteral("main.hold_live_completion(false)")); });
            return;
        }
        evaluate(QStringLiteral("main.hold_live_completion(false)"));
        if (!keys)
            runArrivalWaits();
    });
}

QFuture<QuelboEditorResult<QString>> QuelboACEEditorCoordinator::contentOnceArrived()
{
    using Result = QuelboEditorResult<QString>;
    auto answer = QuelboFuture::promised<Result>();
    auto once = std::make_shared<bool>(false);
    const QPointer<QuelboACEEditorCoordinator> self(this);
    auto readAgain = [self, once, fulfil = answer.fulfil] {
        if (std::exchange(*once, true))
            return;
        if (!self) {
            fulfil(Result(std::unexpected(QuelboEditorError::editorUnavailable())));
            return;
        }
        QuelboFuture::whenFinished(self->currentContent(), self.data(), [fulfil](const QFuture<Result> &read) {
            fulfil(read.resultCount() > 0 ? read.result() : Result(std::unexpected(QuelboEditorError::editorUnavailable())));
        });
    };
    arrivalWaits_.append(readAgain);
    // A page that never shows the document (its renderer keeps ending)
    // gives the read its answer in the end: no document.
    QTimer::singleShot(arrivalWaitMs, this, [self, once, fulfil = answer.fulfil] {
        if (!std::exchange(*once, true))
            fulfil(Result(std::unexpected(QuelboEditorError::editorUnavailable())));
    });
    return answer.future;
}

void QuelboACEEditorCoordinator::reveal(const QUrl &url, qint64 line, qint64 column, qint64 length)
{
    requestedURL = url;
    const RevealPlace place{std::max<qint64>(line, 1), std::max<qint64>(column, 1), std::max<qint64>(length, 0)};
    pendingRevealPosition = place;
    // Only a document the page already holds takes the line now; one still
    // loading takes it when its load finishes (a new session would put the
    // caret back at the start).
    if (sameURL(loadedURL, url) && documentLoaded_) {
        pendingRevealPosition.reset();
        selectLine(place);
        return;
    }
    if (bridge_) {
        static_cast<QuelboActiveEditor *>(bridge_.data())
            ->handOffReveal({QuelboTextUtil::standardizedFileUrl(url), place.line, place.column, place.length,
                             QDateTime::currentMSecsSinceEpoch()});
    }
    if (documentReady)
        loadRequestedDocumentIfNeeded();
}

void QuelboACEEditorCoordinator::adoptHandedOffReveal(const std::optional<QUrl> &url)
{
    if (!bridge_ || !url)
        return;
    auto &bridge = *static_cast<QuelboActiveEditor *>(bridge_.data());
    const auto reveal = bridge.takeHandedOffReveal();
    if (!reveal)
        return;
    if (reveal->fileURL != QuelboTextUtil::standardizedFileUrl(*url)) {
        // Another file's: it waits for its own page.
        bridge.handOffReveal(*reveal);
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() - reveal->dateMs < kHandOffWindowMs)
        pendingRevealPosition = RevealPlace{reveal->line, reveal->column, reveal->length};
}

void QuelboACEEditorCoordinator::setBreakpointLines(const QList<qint64> &lines)
{
    QList<qint64> normalized;
    for (qint64 line : lines)
        normalized.append(std::max<qint64>(line, 1));
    std::sort(normalized.begin(), normalized.end());
    normalized.erase(std::unique(normalized.begin(), normalized.end()), normalized.end());
    if (normalized == requestedBreakpointLines)
        return;
    requestedBreakpointLines = normalized;
    syncDecorations();
}

void QuelboACEEditorCoordinator::setDebugLocation(const std::optional<QuelboDebugLocation> &location)
{
    if (!requestedDebugLocation && !location)
        return;
    if (requestedDebugLocation == location)
        return;
    requestedDebugLocation = location;
    syncDecorations();
}

void QuelboACEEditorCoordinator::syncDecorations()
{
    if (!documentReady || !loadedURL)
        return;
    const QString lines = breakpointList();
    sentBreakpoints_.insert(sessionKey(*loadedURL), lines);
    const QString debug = requestedDebugLocation && sameURL(requestedDebugLocation->url, loadedURL)
                              ? QString::number(std::max<qint64>(requestedDebugLocation->line, 1))
                              : QStringLiteral("null");
    evaluate(QStringLiteral("main.set_breakpoints([") + lines + QStringLiteral("])"))
        .then(this, [this, debug](const auto &) { evaluate(QStringLiteral("main.set_debug_line(") + debug + u')'); });
}

QString QuelboACEEditorCoordinator::breakpointList() const
{
    QStringList lines;
    for (qint64 line : std::as_const(requestedBreakpointLines))
        lines.append(QString::number(line));
    return lines.join(u',');
}

void QuelboACEEditorCoordinator::selectLine(const RevealPlace &place)
{
    evaluate(QStringLiteral("main.select_line(%1, %2, %3)").arg(place.line).arg(place.column).arg(place.length));
}

// ---- page calls ----------------------------------------------------------------

QFuture<QuelboEditorResult<QVariant>> QuelboACEEditorCoordinator::evaluate(const QString &script)
{
    if (!webView_)
        return QtFuture::makeReadyFuture(QuelboEditorResult<QVariant>(QVariant())); // dismantled: no value, no error
    return runPageScript(webView_, script).then([](const std::expected<std::optional<QVariant>, QuelboPageScriptError> &result) {
        if (!result)
            return QuelboEditorResult<QVariant>(std::unexpected(QuelboEditorError::failed(result.error().description)));
        return QuelboEditorResult<QVariant>(result->value_or(QVariant()));
    });
}

void QuelboACEEditorCoordinator::runKeyboardCommand(const QString &script)
{
    auto *keys = qobject_cast<QuelboACEKeyRoutingWebView *>(webView_.data());
    if (!keys) {
        evaluate(script);
        return;
    }
    // The keyboard comes to the editor at once (Find from the project tree),
    // and the keys typed until the page has opened the field go into it.
    keys->holdInput();
    keys->setFocus(Qt::ShortcutFocusReason);
    // A document on its way runs the command once it shows (showing it
    // takes the keyboard), then passes the keys held meanwhile.
    if (documentArriving()) {
        keyboardCommandOnArrival_ = script;
        return;
    }
    QTimer::singleShot(0, this, [this, script] { runThenPassHeldInput(script); });
}

void QuelboACEEditorCoordinator::runThenPassHeldInput(const QString &script)
{
    const QPointer<QuelboACEKeyRoutingWebView> keys(qobject_cast<QuelboACEKeyRoutingWebView *>(webView_.data()));
    QuelboFuture::whenFinished(evaluate(script), this, [this, keys](const auto &) {
        // A document that set out meanwhile keeps the keys until it shows.
        if (keys && !documentArriving())
            keys->passHeldInput();
    });
}

QFuture<QuelboEditorResult<QString>> QuelboACEEditorCoordinator::currentContent()
{
    using Result = QuelboEditorResult<QString>;
    // Only keys typed meanwhile make the text differ from what is on its
    // way; without them a read (closing the tab, a dirty check) need not
    // wait for a page that may be slow to show it.
    if ((replayingHeldInput_ || !documentLoaded_ || !showsSelectedFile()) && keysWaitForArrival())
        return contentOnceArrived();
    if (!documentLoaded_ || !showsSelectedFile())
        return QtFuture::makeReadyFuture(Result(std::unexpected(QuelboEditorError::editorUnavailable())));
    if (pageGone_)
        return QtFuture::makeReadyFuture(documentCopy_.isValid() ? Result(fileTextOfCopy())
                                                                 : Result(std::unexpected(QuelboEditorError::editorUnavailable())));
    // Once the page has handled the keys on their way to it: the edits not
    // reported yet, then the copy checked by length and hash; the whole text
    // only when the copy is found apart.
    // The answers may come after this coordinator is gone: no context
    // object, so the future always finishes, and a guard instead.
    const std::optional<QUrl> url = loadedURL;
    const QPointer<QuelboACEEditorCoordinator> self(this);
    auto *keys = qobject_cast<QuelboACEKeyRoutingWebView *>(webView_.data());
    QFuture<void> settled = keys ? keys->settleInput() : QtFuture::makeReadyFuture();
    return settled.then([self, url] {
        if (!self || !sameURL(self->loadedURL, url))
            return QtFuture::makeReadyFuture(CopyCheck::noAnswer);
        return self->takeDocumentChanges(false);
    }).unwrap().then([self, url](CopyCheck check) {
        if (check != CopyCheck::apart || !self || !sameURL(self->loadedURL, url))
            return QtFuture::makeReadyFuture(check);
        return self->takeDocumentChanges(true);
    }).unwrap().then([self, url](CopyCheck check) {
        if (!self || !sameURL(self->loadedURL, url) || !self->documentLoaded_)
            return Result(std::unexpected(QuelboEditorError::editorUnavailable()));
        // A page that went away or stopped answering: what it reported last.
        if (check == CopyCheck::upToDate || (check == CopyCheck::noAnswer && self->documentCopy_.isValid()))
            return Result(self->fileTextOfCopy());
        return Result(std::unexpected(QuelboEditorError::editorUnavailable()));
    });
}

QString QuelboACEEditorCoordinator::fileTextOfCopy() const
{
    return byteOrderMark_ ? byteOrderMark + documentCopy_.text() : documentCopy_.text();
}

QFuture<QuelboACEEditorCoordinator::CopyCheck> QuelboACEEditorCoordinator::takeDocumentChanges(bool withText)
{
    if (withText)
        ++wholeTextReads_;
    const QPointer<QuelboACEEditorCoordinator> self(this);
    const qint64 generation = contentChangeGeneration;
    return evaluate(QStringLiteral("main.take_document_changes(%1)").arg(withText ? u"true" : u"false"))
        .then([self, generation](const QuelboEditorResult<QVariant> &result) {
            if (!self || !result || self->pageGone_)
                return CopyCheck::noAnswer;
            const auto report = QuelboACEDocumentCopy::reportFromPage(*result);
            if (!report || self->documentCopy_.take(*report) != QuelboACEDocumentCopy::Outcome::applied)
                return CopyCheck::apart;
            // The page hands these edits over only once: the window hears of
            // them here, or it would count the typing as saved. A reload
            // started meanwhile drops the answer.
            if ((!report->edits.isEmpty() || report->content) && self->contentChangeGeneration == generation
                && self->documentLoaded_)
                self->reportCopyToModel();
            return CopyCheck::upToDate;
        });
}

void QuelboACEEditorCoordinator::takeReportedChanges(const QVariantList &reports)
{
    if (!documentLoaded_ || !loadedURL)
        return;
    bool changed = false, apart = false;
    for (const QVariant &entry : reports) {
        const auto report = QuelboACEDocumentCopy::reportFromPage(entry);
        if (!report) {
            apart = true;
            continue;
        }
        switch (documentCopy_.take(*report)) {
        case QuelboACEDocumentCopy::Outcome::applied:
            changed = true;
            break;
        case QuelboACEDocumentCopy::Outcome::ignored:
        case QuelboACEDocumentCopy::Outcome::waiting:
            break;
        case QuelboACEDocumentCopy::Outcome::apart:
            apart = true;
            break;
        }
    }
    if (apart) {
        reportWholeText();
        return;
    }
    if (changed)
        reportCopyToModel();
}

void QuelboACEEditorCoordinator::reportWholeText()
{
    // The whole text resets the copy, and the window hears of it, unless a
    // later report or a reload came first.
    ++contentChangeGeneration;
    takeDocumentChanges(true);
}

void QuelboACEEditorCoordinator::reportCopyToModel()
{
    if (!model_ || !documentCopy_.isValid() || !loadedURL)
        return;
    model_->documents.documentTextDidChange(fileTextOfCopy(), loadedURL);
    Q_EMIT contentReported();
}

QFuture<QuelboEditorResult<void>> QuelboACEEditorCoordinator::replaceContentUndoable(const QString &text)
{
    // A failed load must not take text it could later save over the file.
    if ((!documentLoaded_ || !showsSelectedFile()) && webView_)
        return QtFuture::makeReadyFuture(QuelboEditorResult<void>(std::unexpected(QuelboEditorError::editorUnavailable())));
    // Only what differs is sent as edits, so undo and redo touch only those
    // lines; the page checks that they give the new text and else takes it whole.
    const QString newText = withoutByteOrderMark(text);
    QJsonArray edits;
    if (documentCopy_.isValid())
        for (const QuelboUndoEdit &edit : QuelboTextDiff::smallestEdits(documentCopy_.text(), newText))
            edits.append(QJsonArray{double(edit.range.location), double(edit.range.length), edit.replacement});
    const QString editsText = QString::fromUtf8(QJsonDocument(edits).toJson(QJsonDocument::Compact));
    return evaluate(QStringLiteral("main.replace_content_undoable('") + QuelboTextUtil::base64EncodedUTF8(newText)
                    + QStringLiteral("', '") + QuelboTextUtil::base64EncodedUTF8(editsText) + QStringLiteral("')"))
        .then([](const QuelboEditorResult<QVariant> &result) {
            return result ? QuelboEditorResult<void>() : QuelboEditorResult<void>(std::unexpected(result.error()));
        });
}

QFuture<QuelboEditorResult<QuelboEditorSelection>> QuelboACEEditorCoordinator::selectionRange()
{
    using Result = QuelboEditorResult<QuelboEditorSelection>;
    if (!showsSelectedFile())
        return QtFuture::makeReadyFuture(Result(std::unexpected(QuelboEditorError::editorUnavailable())));
    return evaluate(QStringLiteral("main.get_selection_range()")).then([](const QuelboEditorResult<QVariant> &result) {
        if (!result)
            return Result(std::unexpected(result.error()));
        const auto range = QuelboACEPageText::selectionFromReply(*result);
        return range ? Result(*range) : Result(std::unexpected(QuelboEditorError::editorUnavailable()));
    });
}

// ---- messages ----------------------------------------------------------------------

void QuelboACEEditorCoordinator::handleScriptMessage(const QString &name, const QVariant &body)
{
    if (name == QLatin1String("log") && body.typeId() == QMetaType::QString) {
        ALog(quelboEditorWebLog()).debug(QStringLiteral("WKLOG ") + body.toString());
    } else if (name == QLatin1String("err") && body.typeId() == QMetaType::QString) {
        ALog(quelboEditorWebLog()).error(QStringLiteral("WKERR ") + body.toString());
    } else if (name == QLatin1String("msg") && body.typeId() == QMetaType::QVariantMap) {
        handleEvents(body.toMap());
    }
}

void QuelboACEEditorCoordinator::handleEvents(const QVariantMap &events)
{
    if (events.contains(QStringLiteral("doc_ready"))) {
        documentReady = true;
        sentIntelligence_.reset(); // a new page holds none
        evaluate(QuelboACEKeyRoutingWebView::pageKeymapScript());
        // The overlay's colours are in place before the first document shows.
        injectAppearanceStyle();
        if (pageGone_)
            restoreAfterPageEnd();
        loadRequestedDocumentIfNeeded();
    }
    if (const QVariant marker = events.value(QStringLiteral("input_marker")); marker.isValid()) {
        if (auto *keys = qobject_cast<QuelboACEKeyRoutingWebView *>(webView_.data()))
            keys->inputMarkerSeen(marker.toInt());
    }
    if (const QVariant reports = events.value(QStringLiteral("content_changes")); reports.typeId() == QMetaType::QVariantList) {
        takeReportedChanges(reports.toList());
    } else if (events.contains(QStringLiteral("changed_content"))) {
        const qint64 generation = ++contentChangeGeneration;
        const std::optional<QUrl> url = loadedURL;
        QMetaObject::invokeMethod(this, [this, generation, url] {
            if (!url || contentChangeGeneration != generation || !sameURL(loadedURL, url) || !documentLoaded_)
                return;
            currentContent().then(this, [this, generation, url](const QuelboEditorResult<QString> &text) {
                if (!text || !model_ || !sameURL(loadedURL, url))
                    return;
                model_->documents.documentTextDidChange(*text, url);
                Q_EMIT contentReported();
            });
        }, Qt::QueuedConnection);
    }
    if (const QVariant status = events.value(QStringLiteral("editor_status")); status.typeId() == QMetaType::QVariantMap) {
        const auto decoded = QuelboEditorCaretStatus::fromJson(QJsonObject::fromVariantMap(status.toMap()));
        if (decoded && model_) {
            reportedStatus_ = *decoded;
            model_->documents.setEditorStatus(*decoded);
        }
    }
    if (const QVariant toggled = events.value(QStringLiteral("breakpoint_toggled")); toggled.typeId() == QMetaType::QVariantMap) {
        const QVariant line = toggled.toMap().value(QStringLiteral("line"));
        const bool isNumber = line.typeId() == QMetaType::Double || line.typeId() == QMetaType::Int
                              || line.typeId() == QMetaType::LongLong;
        if (isNumber && model_) {
            if (const auto selected = model_->tabs.selectedFileURL())
                model_->bookmarks.toggleBreakpoint(*selected, qint64(line.toDouble()));
        }
    }
    if (const QVariant asked = events.value(QStringLiteral("breakpoint_condition_requested")); asked.typeId() == QMetaType::QVariantMap) {
        const QVariantMap at = asked.toMap();
        const qint64 line = qint64(at.value(QStringLiteral("line")).toDouble());
        const QPoint where(int(at.value(QStringLiteral("x")).toDouble()), int(at.value(QStringLiteral("y")).toDouble()));
        // Shown once the page's call has returned, outside its message.
        if (line > 0)
            QMetaObject::invokeMethod(this, [this, line, where] { editBreakpointCondition(line, where); }, Qt::QueuedConnection);
    }
    if (const QVariant rename = events.value(QStringLiteral("rename_requested")); rename.typeId() == QMetaType::QVariantMap) {
        const QString word = QuelboACEPageText::decodeBase64Text(rename.toMap().value(QStringLiteral("word")).toString()).value_or(QString());
        // Asked once the page's call has returned, outside its message.
        QMetaObject::invokeMethod(this, [this, word] {
            const std::optional<QString> name = askNewName ? askNewName(word) : std::nullopt;
            if (name && !name->trimmed().isEmpty())
                evaluate(QStringLiteral("main.rename_symbol_to('") + QuelboTextUtil::base64EncodedUTF8(name->trimmed()) + QStringLiteral("', '")
                         + QuelboTextUtil::base64EncodedUTF8(word) + QStringLiteral("')"));
        }, Qt::QueuedConnection);
    }
    if (const QVariant request = events.value(QStringLiteral("project_language_request"));
        request.typeId() == QMetaType::QVariantMap) {
        if (const auto formed = languageRequest(request.toMap(), model_))
            runProjectLanguageRequest(*formed);
    }
}

// ---- appearance ----------------------------------------------------------------------

QString QuelboACEEditorCoordinator::currentThemeName(bool dark) const { return QuelboThemeManager::shared().aceThemeName(dark); }

void QuelboACEEditorCoordinator::applyTheme(bool dark)
{
    isDark = dark;
    const QString themeName = currentThemeName(dark);
    if (!documentReady)
        return;
    const QString key = QuelboACEAppearance::themeKey(themeName, QuelboThemeManager::shared().selectedTheme(), dark);
    if (appliedThemeKey == key)
        return;
    appliedThemeKey = key;
    const QuelboEditorSettings settings = QuelboACEAppearance::settingsForPage(QuelboEditorSettingsStore::shared().settings(), dark, themeName);
    evaluate(QStringLiteral("main.update_editorx('") + QString::fromLatin1(settings.toOrderedJson().toBase64()) + QStringLiteral("')"))
        .then(this, [this](const auto &) { injectAppearanceStyle(); });
}

void QuelboACEEditorCoordinator::applyPreferences()
{
    if (!documentReady)
        return;
    const QString themeName = currentThemeName(isDark);
    appliedThemeKey = QuelboACEAppearance::themeKey(themeName, QuelboThemeManager::shared().selectedTheme(), isDark);
    const QuelboEditorSettings settings = QuelboACEAppearance::settingsForPage(QuelboEditorSettingsStore::shared().settings(), isDark, themeName);
    evaluate(QStringLiteral("main.update_editorx('") + QString::fromLatin1(settings.toOrderedJson().toBase64()) + QStringLiteral("')"))
        .then(this, [this](const auto &) { injectAppearanceStyle(); });
}

QFuture<void> QuelboACEEditorCoordinator::injectAppearanceStyle()
{
    return evaluate(QuelboACEAppearance::injectionScript(QuelboEditorSettingsStore::shared().settings(),
                                                         QuelboThemeManager::shared().selectedTheme(), isDark))
        .then([](const auto &) {});
}
