#pragma once

#include "apps/quelbo/runtime/QuelboLanguageWaitingNote.h"
#include "apps/quelbo/editor/language/QuelboLanguageService.h"

#include "apps/quelbo/editor/core/QuelboFoldRegion.h"
#include "apps/quelbo/editor/core/QuelboPieceMap.h"
#include "apps/quelbo/editor/core/QuelboSyntaxRole.h"
#include "apps/quelbo/editor/core/QuelboTextRange.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/workspace/model/QuelboCoverageLineData.h"
#include "apps/quelbo/workspace/model/QuelboCodeEditorHooks.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QTextDocument;
class QTimer;
class QuelboActiveEditor;
class QuelboLineNumberRulerView;
class QuelboCodeEditorView;
class QuelboCodeEditorFindBar;
class QuelboEditorTheme;

// Holds all state of one native editor and is the bridge's native
// coordinator: it loads the selected file into the code view, keeps each
// file's carets, scroll position and folds in the workspace model, applies
// the appearance, colours, folds and decorations (each only when its inputs
// changed), runs the editor commands and the language requests, and reports
// loads, edits and the caret status to the model. Main thread only.
class QuelboCodeEditorController : public QuelboCodeEditorHooks {
    Q_OBJECT
public:
    using Range = QuelboTextRange;
    using Severity = QuelboProjectDiagnosticSeverity;

    struct AppearanceState {
        bool isDark = true;
        QString fontFamily;
        int fontSize = 14;
        bool showInvisibles = false;
        bool softWrap = true;
        bool lineNumbers = true;
        QString syntaxTheme;
        QuelboPalette palette;
        bool operator==(const AppearanceState &) const = default;
    };

    struct WorkspaceDecorationState {
        qint64 documentRevision = 0;
        QUrl fileURL;
        QList<QuelboProjectDiagnostic> diagnostics;
        QHash<qint64, Severity> diagnosticLines;
        QSet<qint64> breakpointLines;
        QHash<qint64, QString> breakpointConditions;
        std::optional<qint64> debugLine;
        QuelboCoverageLineData coverage;
        QMap<int, QString> runnableTests;
        // A check of the saved file runs: the marks are the last check's.
        bool checking = false;
        bool operator==(const WorkspaceDecorationState &) const = default;
    };

    // Without models the editor belongs to no window (it shows and edits
    // text only); the language service defaults to the models' own.
    QuelboCodeEditorController(QuelboEditorModelsRef workspace, std::shared_ptr<QuelboLanguageService> languageService = {});
    ~QuelboCodeEditorController() override;

    // ---- What the bridge calls --------------------------------------------------
    bool hasTextView() const override;
    QString text() const override;
    QuelboEditorSelection selectedRange() const override;
    void loadDocument() override;
    void documentDidMove(const QUrl &from, const QUrl &to) override;
    void performCommand(const QString &name) override;
    QuelboEditorResult<void> replaceContentUndoable(const QString &text) override;
    void reveal(const QUrl &fileURL, qint64 line, qint64 column, qint64 length) override;
    void saveViewState() override;

    // ---- Lifecycle -------------------------------------------------------------------
    void attach(QuelboCodeEditorView *textView, QuelboLineNumberRulerView *ruler);
    // Each update of the host: appearance, the selected document (next turn),
    // decorations and the bracket mark, each compared with what was applied.
    void update(bool isDark, const QuelboPalette &palette);
    void teardown();

    // ---- Documents -------------------------------------------------------------------
    void showDocument(const std::optional<QUrl> &url);
    void loadDocument(bool restoringViewState, qint64 line, qint64 column);
    void moveCaret(qint64 line, qint64 column);
    void saveFoldKeys();
    QSet<QString> storedFoldKeys(const std::optional<QUrl> &url) const;
    void restoreVisibleOrigin(const QUrl &url);
    void handleTextChange();
    void updateEditorStatus();
    // True when the shown document could not be read: the view is empty and
    // read-only, and its text is never saved as the file's.
    bool loadFailed() const { return loadFailed_; }
    // True while the shown document is in the plain mode.
    bool isPlainMode() const { return plainMode_; }

    // ---- Appearance -------------------------------------------------------------------
    void applyAppearance(bool isDark, const QuelboPalette &palette);
    void updateTextViewSize();
    void handleBoundsChange();
    QColor color(QuelboSyntaxRole role) const;

    // ---- Highlighting, folding, brackets --------------------------------------------
    static constexpr qsizetype sizeLimit = 300000;
    // How far from the caret a bracket's partner is looked for.
    static constexpr qsizetype bracketMatchReach = 5000;
    // A line longer than this is shown plain in a large text: no colours.
    static constexpr qsizetype longLineLimit = 10000;
    // Files larger than this are read and built off the main thread, so the
    // window stays live while they open.
    static constexpr qint64 backgroundLoadBytes = 2 * 1024 * 1024;
    // How many UTF-16 units the next piece of a large load holds so that it
    // takes about a frame: scaled by how long the last piece of `size` took.
    static qsizetype nextLoadPieceSize(qsizetype size, qint64 elapsedNs);
    void scheduleHighlight(bool immediately, bool withDecorations);
    void highlightNow(bool withDecorations);
    void scheduleFoldRecompute(bool immediately);
    void applyFoldRegions(const QList<QuelboFoldRegion> &regions);
    void toggleFold(qint64 line);
    void applyFolds();
    void updateBracketMatch();

    // ---- Decorations ----------------------------------------------------------------------
    void updateDecorations();
    static QHash<qint64, QList<QuelboProjectDiagnostic>> diagnosticsByLine(const QList<QuelboProjectDiagnostic> &list);
    static QHash<qint64, Severity> diagnosticSeverityByLine(const QHash<qint64, QList<QuelboProjectDiagnostic>> &byLine);

    // ---- Commands and language features --------------------------------------------------
    void performEditorCommand(const QString &name);
    void startLanguageCompletion();
    void runLanguageFeature(const QString &feature, const std::optional<QString> &newName = std::nullopt);
    void promptRenameSymbol();
    void showLanguageMessage(const QString &message);
    void showReferences(const QList<QuelboHelperWire::LanguageDefinition> &references);
    void reloadFromDisk();

    // Text helpers shared by the operations.
    static std::pair<qint64, qint64> cursorLineAndColumn(const QString &text, qsizetype location);
    static std::optional<QString> selectedSymbol(const QString &text, Range selection);
    static std::optional<Range> lineRange(qint64 line, const QString &text);

    // ---- State (read by tests and the host) -------------------------------------------
    QuelboEditorModelsRef workspace;
    QPointer<QuelboActiveEditor> bridge;
    QPointer<QuelboCodeEditorView> textView;
    QPointer<QuelboLineNumberRulerView> ruler;
    QPointer<QuelboCodeEditorFindBar> findBar;
    std::optional<QUrl> loadedURL;
    bool isLoading = false;
    qint64 documentRevision = 0;
    qint64 foldGeneration = 0;
    QColor keywordColor, numberColor, functionColor, stringColor, commentColor, typeColor, attributeColor;
    QHash<qint64, Severity> diagnosticLines;
    std::optional<qint64> runnableTestsRevision;
    std::optional<QUrl> runnableTestsURL;
    QMap<int, QString> cachedRunnableTests;
    std::optional<WorkspaceDecorationState> workspaceDecorationState;
    QList<Range> delimiterRanges;
    QList<QuelboFoldRegion> foldRegions;
    QSet<QString> foldedRegionKeys;
    QPointer<QWidget> languagePopup;
    std::optional<AppearanceState> appearanceState;
    // How many times decorations and the appearance were really applied.
    int decorationApplications = 0;
    int appearanceApplications = 0;
    int highlightPasses = 0;
    // The text of the last language popover (tests read it).
    QString lastLanguageMessage;
    // The file whose completion was last refused with its reason shown.
    QString completionRefusalToldFor;
    // The rename prompt; tests answer it without a dialog.
    std::function<std::optional<QString>(const QString &initialName)> renamePrompt;

Q_SIGNALS:
    // A background fold result was applied (or dropped).
    void foldRegionsApplied();
    void languageRequestFinished();
    // A document's text is in the view (after a background load too).
    void documentLoaded();
    // A runnable-test mark was clicked in a window without a test runner.
    void testRunRequested(const QString &testID);

private:
    bool acceptsEdits(const QUrl &url) const;
    // A request and what says whether its answer is still wanted.
    struct Request : QuelboLanguageService::Request {
        qint64 generation = 0;
        qint64 revision = 0;
        // A rename asks for the symbol's references and makes them its edits.
        QString renamedSymbol;
        std::optional<QString> renameTo;
    };
    using Result = QuelboLanguageService::Result;
    std::optional<Request> makeRequest(const QString &feature, const std::optional<QString> &newName);
    bool languageServerEnabled() const;
    void runCompletionFlow(Request request);
    void runFeatureFlow(Request request);
    void applyCompletionResult(const Request &request, const QuelboHelperWire::LanguageFeatureResult &result);
    void reportCompletionFailure(const Request &request, const QString &description);
    void applyLanguageFeatureResult(const Request &request, const QuelboHelperWire::LanguageFeatureResult &result);
    void reportLanguageFeatureFailure(const Request &request, const QString &description);
    // A request that waits says so beside the caret after a second, with
    // the seconds it has waited, until its answer comes.
    void beginWaitingNote(const Request &request);
    void updateWaitingNote();
    void endWaitingNote(qint64 generation);
    std::optional<QuelboLanguageWaitingNote> waitingNote;
    QTimer *waitingTick = nullptr;
    // Rename Symbol: the files of the references that are not on screen are
    // written all or none (a kept document takes the same edit as one undo
    // step), then the shown document changes as one undo step, its caret
    // kept. Nothing changes when a write fails or a reference is stale.
    void renameSymbol(const QString &symbol, const QString &newName);
    void applyRename(const Request &request, const QList<QuelboHelperWire::LanguageDefinition> &references);
    bool completionStillCurrent(const Request &request) const;
    void refreshRulerLineStarts();
    struct LoadedText {
        QString text;  // "\n" between lines; in the plain mode the shown text, long lines cut
        QuelboPieceMap pieces;
        bool usesCRLF = false;
        bool byteOrderMark = false; // kept out of the text, given back when the text leaves the editor
        std::optional<QString> failure;
    };
    static LoadedText readDocument(const QUrl &url, bool plainMode = false);
    // A file that is large or has very long lines shows in the plain mode:
    // long lines cut into pieces, no colours, brackets, folds or language server.
    bool isPlainDocument(const QUrl &url) const;
    void finishLoad(const QUrl &url, bool restoringViewState, qint64 line, qint64 column);
    void prepareViewForText(const QString &text);
    void releaseScrollBarAfterLoad();
    void insertNextChunk(const QUrl &url, quint64 generation, const QString &text, const QuelboPieceMap &pieces,
                         qsizetype offset, qsizetype pieceSize, bool restoringViewState, qint64 line, qint64 column);
    void clearEditorForFailedLoad();
    // Open files not on screen keep their documents (text, undo history,
    // folded lines): the shown one is put aside before another file shows,
    // and showing a file takes its kept document back while the file on disk
    // still holds that text.
    struct HiddenDocument {
        QPointer<QTextDocument> document;
        bool usesCRLF = false;
        bool byteOrderMark = false;
        bool plainMode = false;
    };
    void keepShownDocument();
    bool showHiddenDocument(const QUrl &url, bool restoringViewState, qint64 line, qint64 column);
    void dropHiddenDocumentsOfClosedFiles();
    QRect caretAnchor() const;
    QString fileText() const;

    std::shared_ptr<QuelboLanguageService> languageService_;
    bool scrollBarHeldForLoad_ = false;
    QTimer *highlightTimer_ = nullptr;
    bool pendingHighlightDecorations_ = false;
    QTimer *foldTimer_ = nullptr;
    bool loadFailed_ = false;
    // The characters the next caret move selects (a revealed search result).
    qint64 revealLength_ = 0;
    bool backgroundLoadRunning_ = false;
    quint64 loadGeneration_ = 0;
    std::optional<qint64> runnableTestsPendingRevision_;
    bool usesCRLF_ = false;
    bool byteOrderMark_ = false;
    bool plainMode_ = false;
    QHash<QString, HiddenDocument> hiddenDocuments_;
    // The web editor showed the window's file meanwhile (this editor shows
    // only files in the plain mode then).
    bool stoodAside_ = false;
    bool tornDown_ = false;
    std::optional<QuelboPalette> lastPalette_;
    bool lastIsDark_ = true;
};
