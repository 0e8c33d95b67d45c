#include "QuelboACEEditorCoordinator.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboAceDocumentPayload.h"
#include "QuelboACEAppearance.h"
#include "QuelboACEPageText.h"
#include "QuelboScriptMessageChannel.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboPageScripts.h"
#include "apps/quelbo/foundation/QuelboTheme.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/editor/web/QuelboEditorWebLogging.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const QStringList kHandlerNames{QStringLiteral("scriptlog"), QStringLiteral("log"), QStringLiteral("msg"), QStringLiteral("err")};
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

QuelboACEEditorCoordinator::QuelboACEEditorCoordinator(QuelboWorkspaceModel *model, QObject *parent)
    : QuelboWebEditorHooks(parent)
    , model_(model)
{
    if (model) {
        bridge_ = &model->editorBridge();
        model->editorBridge().attach(this);
    }
}

QuelboACEEditorCoordinator::~QuelboACEEditorCoordinator() { dismantle(); }

QWebEngineView *QuelboACEEditorCoordinator::webView() const { return webView_; }

QuelboWorkspaceModel *QuelboACEEditorCoordinator::model() const { return model_; }

QHash<QObject *, QuelboACEEditorCoordinator::HandedOffReveal> &QuelboACEEditorCoordinator::handedOffReveals()
{
    static QHash<QObject *, HandedOffReveal> table;
    return table;
}

// ---- host --------------------------------------------------------------------

void QuelboACEEditorCoordinator::attachWebView(QWebEngineView *webView)
{
    webView_ = webView;
    delete messages_;
    messages_ = new QuelboScriptMessageChannel(webView->page(), kHandlerNames, this);
    connect(messages_, &QuelboScriptMessageChannel::messageReceived, this, &QuelboACEEditorCoordinator::handleScriptMessage);
    // Settings saves re-send the whole record and the style.
    connect(&QuelboEditorSettingsStore::shared(), &QuelboEditorSettingsStore::changed, this, [self = QPointer(this)] {
        if (self)
            self->applyPreferences();
    });
    if (!QuelboAppFolders::aceFolderURL)
        return;
    // The page opens in the theme of the appearance it is shown in: a page
    // that started in the editor's stock light theme would show each file on
    // white for a moment before the dark theme arrived.
    loadLocalPage(webView, QuelboACEAppearance::pageURL(*QuelboAppFolders::aceFolderURL, currentThemeName(isDark), isDark));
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
        model_->editorBridge().detach(this);
}

bool QuelboACEEditorCoordinator::showsSelectedFile() const
{
    return !pageFileURL || !model_ || sameURL(model_->documents().selectedFileURL, pageFileURL);
}

void QuelboACEEditorCoordinator::update(bool dark)
{
    if (!model_ || !showsSelectedFile())
        return;
    const std::optional<QUrl> selected = model_->documents().selectedFileURL;
    requestDocument(selected, dark);
    applyTheme(dark);
    setBreakpointLines(model_->bookmarksModel().breakpointLines(selected));
    setDebugLocation(model_->run().debugLocation);
}

void QuelboACEEditorCoordinator::requestDocument(const std::optional<QUrl> &url, bool dark)
{
    isDark = dark;
    if (sameURL(requestedURL, url))
        return;
    adoptHandedOffReveal(url);
    ++contentChangeGeneration;
    requestedURL = url;
    if (documentReady)
        loadRequestedDocumentIfNeeded();
}

void QuelboACEEditorCoordinator::loadRequestedDocumentIfNeeded()
{
    if (!documentReady || !requestedURL || sameURL(loadedURL, requestedURL))
        return;
    // Another file goes to the page built for it (a reveal hands its line over).
    if (!showsSelectedFile() || (pageFileURL && !sameURL(requestedURL, pageFileURL)))
        return;
    loadedURL = requestedURL;
    documentLoaded_ = false;
    loadDocument(*requestedURL);
}

void QuelboACEEditorCoordinator::loadDocument(const QUrl &url)
{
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
    const QString themeName = currentThemeName(isDark);
    const QuelboEditorSettings settings = QuelboACEAppearance::settingsForPage(QuelboEditorSettingsStore::shared().settings(), isDark, themeName);
    appliedThemeKey = QuelboACEAppearance::themeKey(themeName, QuelboThemeManager::shared().selectedTheme(), isDark);
    byteOrderMark_ = text->startsWith(byteOrderMark);
    const QString body = withoutByteOrderMark(*text);
    QJsonObject record = QuelboAceDocumentPayload::forFile(url, body.size() > textPieceLength ? QString() : body).toJson();
    if (body.size() > textPieceLength) {
        // A large document goes to the page in pieces, so no single page
        // call carries megabytes; the session is then made from the pieces.
        for (qsizetype at = 0, index = 0; at < body.size(); ++index) {
            qsizetype end = std::min(body.size(), at + textPieceLength);
            if (end < body.size() && body[end - 1].isHighSurrogate())
                --end; // never split a character in two
            evaluate(QStringLiteral("main.stage_text_piece(%1,'%2')")
                         .arg(index)
                         .arg(QuelboTextUtil::base64EncodedUTF8(body.mid(at, end - at))));
            at = end;
        }
        record.insert(QStringLiteral("staged"), true);
    }
    const QString script = QStringLiteral("main.new_aces_editor_session('") + QuelboACEPageText::recordArgument(record)
                           + QStringLiteral("','") + QString::fromLatin1(settings.toOrderedJson().toBase64())
                           + QStringLiteral("')");
    const QString loadedText = *text;
    evaluate(script).then(this, [this, url, loadedText](const QuelboEditorResult<QVariant> &result) {
        if (!sameURL(loadedURL, url))
            return; // another document was asked for meanwhile
        if (!result) {
            failDocument(url, result.error().description);
            return;
        }
        documentLoaded_ = true;
        // A file shown for reading only (outside the project) takes no typing.
        if (model_ && !model_->documentsModel().acceptsEdits(url))
            evaluate(QStringLiteral("ace.edit('editor').setReadOnly(true)"));
        // The plain mode: no colouring pass over very long lines.
        if (model_ && model_->documentsModel().isPlainDocument(url))
            evaluate(QStringLiteral("ace.edit('editor').session.setMode('ace/mode/text')"));
        injectAppearanceStyle().then(this, [this, url, loadedText] {
            syncDecorations();
            if (pendingRevealPosition) {
                const auto [line, column] = *pendingRevealPosition;
                pendingRevealPosition.reset();
                selectLine(line, column);
            }
            if (model_)
                model_->documentsModel().documentDidLoad(loadedText, url);
            pushLanguageIntelligence();
            Q_EMIT documentLoadFinished(url);
        });
    });
}

// A file that cannot be shown leaves an empty editor that takes no typing,
// never the previous file's text, and the document cannot be read or saved.
void QuelboACEEditorCoordinator::failDocument(const QUrl &url, const std::optional<QString> &message)
{
    documentLoaded_ = false;
    if (message && model_)
        model_->setErrorMessage(*message);
    evaluate(QStringLiteral("main.show_unreadable_document()")).then(this, [this, url](const auto &) {
        Q_EMIT documentLoadFailed(url);
    });
}

void QuelboACEEditorCoordinator::reveal(const QUrl &url, qint64 line, qint64 column)
{
    requestedURL = url;
    const qint64 clampedLine = std::max<qint64>(line, 1), clampedColumn = std::max<qint64>(column, 1);
    pendingRevealPosition = std::pair{clampedLine, clampedColumn};
    // Only a document the page already holds takes the line now; one still
    // loading takes it when its load finishes (a new session would put the
    // caret back at the start).
    if (sameURL(loadedURL, url) && documentLoaded_) {
        pendingRevealPosition.reset();
        selectLine(clampedLine, clampedColumn);
        return;
    }
    if (bridge_) {
        handedOffReveals().insert(bridge_.data(), HandedOffReveal{QuelboTextUtil::standardizedFileUrl(url), clampedLine, clampedColumn,
                                                                  QDateTime::currentMSecsSinceEpoch()});
    }
    if (documentReady)
        loadRequestedDocumentIfNeeded();
}

void QuelboACEEditorCoordinator::adoptHandedOffReveal(const std::optional<QUrl> &url)
{
    if (!bridge_ || !url)
        return;
    auto &table = handedOffReveals();
    const auto entry = table.constFind(bridge_.data());
    if (entry == table.constEnd())
        return;
    if (entry->url != QuelboTextUtil::standardizedFileUrl(*url))
        return;
    const HandedOffReveal reveal = *entry;
    table.erase(entry);
    if (QDateTime::currentMSecsSinceEpoch() - reveal.dateMs < kHandOffWindowMs)
        pendingRevealPosition = std::pair{reveal.line, reveal.column};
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
    QStringList lines;
    for (qint64 line : std::as_const(requestedBreakpointLines))
        lines.append(QString::number(line));
    const QString debug = requestedDebugLocation && sameURL(requestedDebugLocation->url, loadedURL)
                              ? QString::number(std::max<qint64>(requestedDebugLocation->line, 1))
                              : QStringLiteral("null");
    evaluate(QStringLiteral("main.set_breakpoints([") + lines.join(u',') + QStringLiteral("])"))
        .then(this, [this, debug](const auto &) { evaluate(QStringLiteral("main.set_debug_line(") + debug + u')'); });
}

void QuelboACEEditorCoordinator::selectLine(qint64 line, qint64 column)
{
    evaluate(QStringLiteral("main.select_line(%1, %2)").arg(line).arg(column));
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

QFuture<QuelboEditorResult<QString>> QuelboACEEditorCoordinator::currentContent()
{
    if (!documentLoaded_ || !showsSelectedFile())
        return QtFuture::makeReadyFuture(QuelboEditorResult<QString>(std::unexpected(QuelboEditorError::editorUnavailable())));
    const bool marked = byteOrderMark_;
    return evaluate(QStringLiteral("main.get_content()")).then([marked](const QuelboEditorResult<QVariant> &result) {
        if (!result)
            return QuelboEditorResult<QString>(std::unexpected(result.error()));
        const auto text = QuelboACEPageText::contentFromReply(*result);
        if (!text)
            return QuelboEditorResult<QString>(std::unexpected(QuelboEditorError::editorUnavailable()));
        return QuelboEditorResult<QString>(marked ? byteOrderMark + *text : *text);
    });
}

QFuture<QuelboEditorResult<void>> QuelboACEEditorCoordinator::replaceContentUndoable(const QString &text)
{
    // A failed load must not take text it could later save over the file.
    if ((!documentLoaded_ || !showsSelectedFile()) && webView_)
        return QtFuture::makeReadyFuture(QuelboEditorResult<void>(std::unexpected(QuelboEditorError::editorUnavailable())));
    return evaluate(QStringLiteral("main.replace_content_undoable('") + QuelboTextUtil::base64EncodedUTF8(withoutByteOrderMark(text))
                    + QStringLiteral("')"))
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
        // The overlay's colours are in place before the first document shows.
        injectAppearanceStyle();
        loadRequestedDocumentIfNeeded();
    }
    if (events.contains(QStringLiteral("changed_content"))) {
        const qint64 generation = ++contentChangeGeneration;
        const std::optional<QUrl> url = loadedURL;
        QMetaObject::invokeMethod(this, [this, generation, url] {
            if (!url || contentChangeGeneration != generation || !sameURL(loadedURL, url) || !documentLoaded_)
                return;
            currentContent().then(this, [this, generation, url](const QuelboEditorResult<QString> &text) {
                if (!text || !model_ || !sameURL(loadedURL, url))
                    return;
                model_->documentsModel().documentTextDidChange(*text, url);
                Q_EMIT contentReported();
            });
        }, Qt::QueuedConnection);
    }
    if (const QVariant status = events.value(QStringLiteral("editor_status")); status.typeId() == QMetaType::QVariantMap) {
        const auto decoded = QuelboEditorCaretStatus::fromJson(QJsonObject::fromVariantMap(status.toMap()));
        if (decoded && model_)
            model_->documentsModel().setEditorStatus(*decoded);
    }
    if (const QVariant toggled = events.value(QStringLiteral("breakpoint_toggled")); toggled.typeId() == QMetaType::QVariantMap) {
        const QVariant line = toggled.toMap().value(QStringLiteral("line"));
        const bool isNumber = line.typeId() == QMetaType::Double || line.typeId() == QMetaType::Int
                              || line.typeId() == QMetaType::LongLong;
        if (isNumber && model_) {
            if (const auto selected = model_->documents().selectedFileURL)
                model_->bookmarksModel().toggleBreakpoint(*selected, qint64(line.toDouble()));
        }
    }
    if (events.contains(QStringLiteral("send_content_to_preview")) && model_) {
        // The preview beside the editor renders the typing again.
        if (model_->documentsModel().viewMode(model_->documents().selectedFileURL) != QuelboEditorViewMode::editor)
            model_->publish();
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
