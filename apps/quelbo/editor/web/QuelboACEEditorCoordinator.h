#pragma once

#include "QuelboACEDocumentCopy.h"
#include "apps/quelbo/runtime/QuelboLanguageWaitingNote.h"
#include "apps/quelbo/foundation/QuelboReloadBackoff.h"
#include "apps/quelbo/editor/language/QuelboLanguageService.h"
#include "libs/helper_protocol/QuelboHelperLanguageTypes.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboWebEditorHooks.h"
#include "apps/quelbo/workspace/model/QuelboDebugLocation.h"
#include "apps/quelbo/workspace/model/QuelboEditorCaretStatus.h"
#include "QuelboAceDiagnosticsPayload.h"
#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QTimer;
class QWebEnginePage;
class QWebEngineView;
class QWidget;
class QuelboHelperClient;
class QuelboScriptMessageChannel;

// The web code editor's side of one page: it loads the window's selected file
// into the page, pushes settings, breakpoints and the debugger's line, handles
// the page's messages and answers its project language requests. The page
// keeps a session for each open file, so a tab switch shows the file's kept
// session. It is its window's editor bridge's web coordinator while it lives.
// Main thread only.
class QuelboACEEditorCoordinator : public QuelboWebEditorHooks {
    Q_OBJECT
public:
    using LanguageFeatureResult = QuelboHelperWire::LanguageFeatureResult;
    using LanguageDefinition = QuelboHelperWire::LanguageDefinition;
    using LanguageCompletion = QuelboHelperWire::LanguageCompletion;

    // A place to show: the caret there, or `length` characters from it selected.
    struct RevealPlace {
        qint64 line = 1;
        qint64 column = 1;
        qint64 length = 0;
    };

    // One project language request, formed when the page's message arrives.
    struct LanguageRequest : QuelboLanguageService::Request {
        bool isCompletion = false;
        std::optional<QString> requestID;
        // A rename asks for the references of `renamedSymbol` and makes them
        // its edits; `revision` is the editor revision they were found in
        // (a later one means the user typed while the answer was on its way).
        QString renamedSymbol;
        std::optional<QString> renameTo;
        qint64 revision = 0;
    };
    // Why no answer came: the description shown, and whether the toolchain's
    // server failed (then the install hint follows).
    struct LanguageError {
        QString description;
        bool bundledServer = false;
    };

    // Becomes the bridge's coordinator at once.
    // Without models the editor belongs to no window.
    explicit QuelboACEEditorCoordinator(QuelboEditorModelsRef models, QObject *parent = nullptr);
    ~QuelboACEEditorCoordinator() override;

    // --- state (read by tests and the bridge) ---------------------------------
    QWebEngineView *webView() const;
    std::optional<QUrl> requestedURL;
    bool documentReady = false;
    bool isDark = true;
    std::optional<RevealPlace> pendingRevealPosition;
    QList<qint64> requestedBreakpointLines;
    std::optional<QuelboDebugLocation> requestedDebugLocation;
    std::optional<QString> appliedThemeKey;
    QPointer<QWidget> referencesPopup;
    // The popup of a breakpoint's condition, opened by a right-click in the gutter.
    QPointer<QWidget> breakpointPopup;
    // Asks for a rename's new name, starting from the word at the caret;
    // none when the user cancels. A dialog of the application by default.
    std::function<std::optional<QString>(const QString &word)> askNewName;
    // The page holds the window's selected file. Between the selection of
    // another file and its session in the page, the page answers no text or
    // selection: they belong to the file shown before.
    bool showsSelectedFile() const;
    // The page holds the loaded document; false while a load runs and after
    // a failed one, so nothing reads or saves a text that is not the file's.
    bool documentLoaded() const { return documentLoaded_; }
    // How often the whole text was read back from the page (on a load, after
    // a failed check); edits arrive as they are made, not as whole texts.
    int wholeTextReads() const { return wholeTextReads_; }

    // --- host ----------------------------------------------------------------
    // Registers the message handlers and loads the page from the editor folder,
    // in the theme of the appearance `isDark` holds.
    void attachWebView(QWebEngineView *webView);
    // Takes a page that is already loading the editor (QuelboACEPagePreload)
    // with the handlers it was made with.
    void adoptLoadingPage(QWebEngineView *webView, QuelboScriptMessageChannel *messages);
    // The page's address in the theme of the appearance `dark` names; none
    // while the editor folder is unknown.
    static std::optional<QUrl> pageURL(bool dark);
    // The handlers the editor page posts to, made for `page`.
    static QuelboScriptMessageChannel *makeMessageChannel(QWebEnginePage *page, QObject *parent);
    // Undoes attachWebView, lets go of the web view (later page calls yield
    // nothing) and leaves the bridge when it still points here.
    void dismantle();
    // One view update: the selected file, appearance, breakpoints, debug line.
    void update(bool dark);
    void requestDocument(const std::optional<QUrl> &url, bool dark);
    void loadRequestedDocumentIfNeeded();
    void setBreakpointLines(const QList<qint64> &lines);
    void setDebugLocation(const std::optional<QuelboDebugLocation> &location);
    void syncDecorations();
    void syncDiagnostics();
    // The problems of a file for the page, with a note while it is checked.
    QuelboAceDiagnosticsPayload diagnosticsFor(const QUrl &url) const;

    // --- what the bridge asks ---------------------------------------------------
    // A script's value is invalid when the page gave none; a thrown error
    // comes back as the error.
    QFuture<QuelboEditorResult<QVariant>> evaluate(const QString &script) override;
    void runKeyboardCommand(const QString &script) override;
    // None while no document is loaded (a failed load included).
    QFuture<QuelboEditorResult<QString>> currentContent() override;
    QFuture<QuelboEditorResult<void>> replaceContentUndoable(const QString &text) override;
    QFuture<QuelboEditorResult<QuelboEditorSelection>> selectionRange() override;
    void reveal(const QUrl &url, qint64 line, qint64 column, qint64 length) override;
    void isRequestedDocumentLoaded() override { loadRequestedDocumentIfNeeded(); }

    // --- messages --------------------------------------------------------------
    void handleScriptMessage(const QString &name, const QVariant &body);
    void pushLanguageIntelligence();

    // --- appearance ------------------------------------------------------------
    void applyTheme(bool dark);
    void applyPreferences();
    QFuture<void> injectAppearanceStyle();

    // --- language features -----------------------------------------------------
    static std::optional<LanguageRequest> languageRequest(const QVariantMap &body, const QuelboEditorModelsRef &model);
    QFuture<void> runProjectLanguageRequest(const LanguageRequest &request);
    QFuture<std::expected<LanguageFeatureResult, LanguageError>> requestHelperLanguageFeature(const LanguageRequest &request);
    QFuture<std::expected<LanguageFeatureResult, LanguageError>> requestToolchainLanguageFeature(const LanguageRequest &request);
    static bool needsToolchainFallback(const QString &feature, bool isCompletion, const LanguageFeatureResult &result);
    QFuture<void> presentLanguageResult(const LanguageRequest &request, const LanguageFeatureResult &result);
    // Rename Symbol from the references found: the files of references not
    // on screen are written all or none, then each open file's session in
    // the page (the shown one with its caret kept) takes the same edits as
    // one undo step. Nothing changes when a write fails or a reference is
    // stale.
    QFuture<void> applyRename(const LanguageRequest &request, const LanguageFeatureResult &result);
    void presentLanguageFailure(const LanguageRequest &request, const LanguageError &error);
    static QString languageFailureMessage(const QString &feature, const LanguageError &error);
    // The popup text an answer shows, or none.
    static std::optional<QString> languageResultText(const LanguageRequest &request, const LanguageFeatureResult &result);
    // How long a read of the text (a save) waits for a document on its way.
    static constexpr int arrivalWaitMs = 60000;
    QFuture<void> showProjectHover(const QString &text);
    // A request that waits says so beside the caret after a second, with
    // the seconds it has waited, until its answer comes; gives the note's
    // number, which ends it.
    quint64 beginWaitingNote(const LanguageRequest &request);
    void updateWaitingNote();
    void endWaitingNote(quint64 note);
    QFuture<void> sendCompletions(const std::optional<QString> &requestID, const QList<LanguageCompletion> &completions);
    QFuture<void> showReferences(const QList<LanguageDefinition> &references);
    QFuture<QRect> cursorAnchorRect();

Q_SIGNALS:
    // The page was asked to show a document: finished or failed follows.
    void documentLoadStarted(const QUrl &url);
    // A document session started in the page (after its style and decorations).
    void documentLoadFinished(const QUrl &url);
    // Loading the requested document failed; the page shows an empty, read-only editor.
    void documentLoadFailed(const QUrl &url);
    // The page reported an edit and its text reached the workspace.
    void contentReported();
    // A language request was presented or ended without an answer.
    void languageRequestFinished();

private:
    void adoptHandedOffReveal(const std::optional<QUrl> &url);
    void loadDocument(const QUrl &url, bool mayShowKeptSession);
    void applyReadOnly(const QUrl &url);
    void finishDocumentLoad(const QUrl &url, const QString &loadedText, bool keptSession);
    QString breakpointList() const;
    void startDocumentSession(const QUrl &url, const QString &pageText, const QString &loadedText,
                              std::optional<std::pair<qint64, qint64>> restoredCaret);
    void takePage(QWebEngineView *webView, QuelboScriptMessageChannel *messages);
    void pageProcessEnded();
    void restoreAfterPageEnd();
    void closeSessionsOfClosedFiles();
    // The host's copy follows the page's edits (see QuelboACEDocumentCopy).
    enum class CopyCheck { upToDate, apart, noAnswer };
    QFuture<CopyCheck> takeDocumentChanges(bool withText);
    void takeReportedChanges(const QVariantList &reports);
    void reportWholeText();
    void reportCopyToModel();
    QString fileTextOfCopy() const;
    static QString sessionKey(const QUrl &url);
    void failDocument(const QUrl &url, const std::optional<QString> &message);
    // The selected file is on its way to the page: asked for, neither shown
    // nor failed yet. Keys typed meanwhile wait in the view, and a read of
    // the text waits for the document.
    bool documentArriving() const;
    // A document is on its way (or has shown and its held keys are still to
    // go to the page) and keys typed meanwhile wait for it.
    bool keysWaitForArrival() const;
    void expectDocument(const std::optional<QUrl> &url);
    // Runs a page command, then passes on the keys held while it was asked.
    void runThenPassHeldInput(const QString &script);
    // The document asked for is shown (or failed): the signal at once; the
    // keys held meanwhile go to the page, then the waiting reads go on.
    void documentArrived(const QUrl &url, bool shown);
    // The keys held while the document came go to the page after what it
    // was sent for it, live completion held meanwhile; then the waiting reads.
    void replayHeldInput();
    void runArrivalWaits();
    QFuture<QuelboEditorResult<QString>> contentOnceArrived();
    void selectLine(const RevealPlace &place);
    void handleEvents(const QVariantMap &events);
    QString currentThemeName(bool dark) const;
    // The editor's own menu at a right-click in the text.
    void showEditorMenu(const QPoint &globalPosition);
    // A right-click on a line number: the line's breakpoint and its condition
    // (`pagePosition` in the view's coordinates).
    void editBreakpointCondition(qint64 line, const QPoint &pagePosition);


    QuelboEditorModelsRef model_;
    std::shared_ptr<QuelboLanguageService> language_;
    // The file whose completion was last refused with its reason shown.
    QString completionRefusalToldFor_;
    std::optional<QuelboLanguageWaitingNote> waitingNote_;
    quint64 waitingNotes_ = 0;
    QTimer *waitingTick_ = nullptr;
    QPointer<QObject> bridge_;
    QPointer<QWebEngineView> webView_;
    QPointer<QuelboScriptMessageChannel> messages_;
    bool documentLoaded_ = false;
    std::optional<QUrl> arriving_;
    QList<std::function<void()>> arrivalWaits_;
    // A command that opens a field in the page (Find) asked while the
    // document was on its way: it runs before the keys held meanwhile.
    std::optional<QString> keyboardCommandOnArrival_;
    // The sessions the page keeps, by file: the page's session id of each.
    QHash<QString, QString> pageSessions_;
    // The breakpoints last sent to each kept session.
    QHash<QString, QString> sentBreakpoints_;
    QuelboACEDocumentCopy documentCopy_;
    int wholeTextReads_ = 0;
    // The renderer ended and the page is not back yet; the caret to put back.
    bool pageGone_ = false;
    // Reloads of a page that keeps ending wait longer, then stop.
    QuelboReloadBackoff reloadBackoff_;
    bool applicationEnding_ = false;
    std::optional<std::pair<qint64, qint64>> restoredCaret_;
    // The loaded file began with a byte-order mark. The page never holds it
    // (the editor would draw it as a stray mark); the text leaving the page
    // gets it back, so a save keeps it.
    bool byteOrderMark_ = false;
    // The held keys wait for the page's answer before they go to it.
    bool replayingHeldInput_ = false;
    // The diagnostics the page holds, and for which file.
    std::optional<QUrl> sentDiagnosticsURL_;
    QuelboAceDiagnosticsPayload sentDiagnostics_;
    // The language state the page holds (it keeps one for all its sessions).
    std::optional<QJsonObject> sentIntelligence_;
    // The caret of the shown document as the page last told it, and whether
    // the page stood aside for a file the native editor shows: back in
    // place, it tells the window its caret again (the page's has not moved).
    std::optional<QuelboEditorCaretStatus> reportedStatus_;
    bool stoodAside_ = false;
};
