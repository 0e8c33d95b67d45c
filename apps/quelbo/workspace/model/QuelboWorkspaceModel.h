#pragma once

#include "QuelboEditorCaretStatus.h"
#include "QuelboBookmarksModel.h"
#include "QuelboCoverageEntry.h"
#include "QuelboCoverageLineData.h"
#include "QuelboDocumentKind.h"
#include "QuelboFileNode.h"
#include "QuelboGitModel.h"
#include "QuelboLayoutModel.h"
#include "QuelboHelperStatusModel.h"
#include "QuelboNavigationModel.h"
#include "QuelboProjectSettingsModel.h"
#include "QuelboRunModel.h"
#include "QuelboTerminalsModel.h"
#include "QuelboToolResultsModel.h"
#include "QuelboDocumentViewState.h"
#include "QuelboTestCaseResult.h"

#include "apps/quelbo/foundation/QuelboDocumentDirtyTracker.h"
#include "libs/helper_protocol/QuelboHelperPipTypes.h"
#include "apps/quelbo/project/QuelboCloudServiceLink.h"
#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"
#include "apps/quelbo/runtime/QuelboProfilerEntry.h"
#include "apps/quelbo/workspace/chrome/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspacePanelID.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QuelboActiveEditor;
class QuelboAssistantEditsModel;
class QuelboDebugSessionModel;
class QuelboHelperClient;
class QuelboLocalHistoryStore;
class QuelboProjectFileOperations;
class QuelboProjectReplaceModel;
class QuelboProjectStore;
class QuelboProjectTree;
class QuelboTerminalSessionDriver;
class QuelboSettingsStore;
class QuelboWorkspaceEnvironmentOperations;
class QuelboWorkspaceWindowStateStore;
class QuelboWorkspaceModel;
struct QuelboProjectWriteHooks;

// What the model reaches outside itself. Every member may be left empty:
// the process-wide instances (or no one, for the run orchestration's
// terminal sessions and the environment model's operations) are used.
struct QuelboWorkspaceServices {
    QuelboHelperClient *helperClient = nullptr;
    QuelboSettingsStore *defaults = nullptr;
    std::function<std::unique_ptr<QuelboDebugSessionModel>()> makeDebugger;
    QuelboTerminalSessionDriver *terminalSessions = nullptr;
    QuelboWorkspaceEnvironmentOperations *environment = nullptr;
    // Where local history is kept; none: the store's own folder.
    std::optional<QUrl> localHistoryRoot;
    // The editor setting "autoSave"; empty: the settings document's value.
    std::function<bool()> autoSave;
};

// The model of one project window: everything the window shows lives here,
// and every view observes it and calls its operations. It owns its project
// store, editor bridge, debugger, local-history store, window-state store
// and dirty tracker. State is grouped by concern; every change happens on
// the main thread and is followed by changed() (and a finer signal where a
// view redraws often). Work that outlives a call holds the model through a
// QPointer and does nothing once it is gone.
class QuelboWorkspaceModel : public QObject {
    Q_OBJECT
public:
    using Services = QuelboWorkspaceServices;

    // ---- State, by concern -------------------------------------------------
    // What a file on disk looked like when the window last loaded or saved
    // it: modification time to the nanosecond, and size.
    struct FileStamp {
        qint64 modifiedNanoseconds = 0;
        qint64 size = 0;
        bool operator==(const FileStamp &) const = default;
        static std::optional<FileStamp> of(const QString &path);
    };

    struct DocumentState {
        QList<QUrl> openFiles;                 // tabs in order, each file once
        std::optional<QUrl> selectedFileURL;   // as it was opened, not standardized
        bool isDirty = false;
        // Keyed by standardized path.
        QHash<QString, QuelboDocumentKind> documentKinds;
        QHash<QString, FileStamp> knownModificationDates;
        QHash<QString, QuelboEditorViewMode> viewModes;
        QHash<QString, QuelboDocumentViewState> nativeDocumentViewStates;
        QHash<QString, QSet<QString>> nativeFoldKeysByFile;
        std::optional<QUrl> unsavedChangesConfirmationURL;
        std::optional<QUrl> externalChangeConfirmationURL;
        std::optional<QUrl> reloadDiscardConfirmationURL;
        // Stamp of the newest open request; a pending open runs only while it matches.
        qint64 fileSelectionGeneration = 0;
    };

    using LayoutState = QuelboLayoutModel::State;

    struct EditorState {
        qint64 editGeneration = 0;
        qint64 editorRevision = 0;
        QuelboEditorCaretStatus editorStatus;
        std::optional<QString> editorActionStatus;
        QUuid editorActionStatusGeneration = QUuid::createUuid();
        bool editorTransformRunning = false;
        QuelboDocumentDirtyTracker dirtyTracker;
    };

    struct TreeState {
        QList<QuelboFileNode> roots;
        QString searchText;
        qint64 projectTestFileCount = 0;
        // A project-tree item copied (false) or cut (true) for pasting.
        std::optional<std::pair<QUrl, bool>> projectClipboard;
        bool canPasteProjectItem = false;
    };

    using HelperState = QuelboHelperStatusModel::State;
    using GitState = QuelboGitModel::State;

    using RunState = QuelboRunModel::State;

    using ResultsState = QuelboToolResultsModel::State;


    explicit QuelboWorkspaceModel(const QUrl &projectURL, Services services = {}, QObject *parent = nullptr);
    // Nothing is saved; the terminals model closes the Helper terminal
    // sessions left open.
    ~QuelboWorkspaceModel() override;

    QUuid id() const { return id_; }
    QUrl projectURL() const { return projectURL_; }
    QuelboProjectStore &projectStore() const { return *projectStore_; }
    QuelboActiveEditor &editorBridge() const { return *editorBridge_; }
    QuelboDebugSessionModel &debugger() const { return *debugger_; }
    QuelboLocalHistoryStore &localHistoryStore() const { return *localHistoryStore_; }
    QuelboWorkspaceWindowStateStore &workspaceState() const { return *workspaceState_; }
    QuelboSettingsStore &defaults() const { return *defaults_; }
    QuelboProjectTree &projectTree() const { return *projectTree_; }
    QuelboProjectFileOperations &fileOperations() const { return *fileOperations_; }
    QuelboHelperClient &helperClient() const { return *helperClient_; }
    // What the window shows of its Git repository.
    QuelboGitModel &gitModel() { return gitModel_; }
    // What the window knows of the Helper and the project environment it reported.
    QuelboHelperStatusModel &helperStatus() { return helperStatus_; }
    // The Run surface: configurations, the transcript, input and the debugger's place.
    QuelboRunModel &runModel() { return runModel_; }
    // Tests, coverage, the profile, the problems and the project task that runs.
    QuelboToolResultsModel &toolResults() { return toolResults_; }
    // Where the window shows its tools, surfaces and panels, and their sizes.
    QuelboLayoutModel &layoutModel() const { return *layoutModel_; }
    // The project's bookmarks and breakpoints.
    QuelboBookmarksModel &bookmarksModel() const { return *bookmarksModel_; }
    // The recent files, Back and Forward, and the navigation palette.
    QuelboNavigationModel &navigationModel() const { return *navigationModel_; }
    // The settings and clone dialogs, what the settings dialog reads and
    // saves, and the toolbar's run configuration.
    QuelboProjectSettingsModel &projectSettingsModel() const { return *projectSettingsModel_; }
    // The terminal, console and debug surfaces' states and Helper terminal sessions.
    QuelboTerminalsModel &terminalsModel() const { return *terminalsModel_; }
    // The assistant's chat and the reviewed edits it proposes.
    QuelboAssistantEditsModel &assistantEditsModel() const { return *assistantEditsModel_; }
    // Project-wide replace.
    QuelboProjectReplaceModel &projectReplaceModel() const { return *projectReplaceModel_; }

    const DocumentState &documents() const { return documents_; }
    const LayoutState &layout() const { return layoutModel_->state(); }
    const EditorState &editor() const { return editor_; }
    const TreeState &tree() const { return tree_; }
    const HelperState &helper() const { return helperStatus_.state(); }
    const GitState &git() const { return gitModel_.state(); }
    const RunState &run() const { return runModel_.state(); }
    const ResultsState &results() const { return toolResults_.state(); }
    // The message of the window's error alert, while it shows.
    const std::optional<QString> &errorMessage() const { return errorMessage_; }

    void publish() { Q_EMIT changed(); }

    void setErrorMessage(const std::optional<QString> &message);
    void setSearchText(const QString &text);
    void setEditorStatus(const QuelboEditorCaretStatus &status);
    // The environment and services model, which attaches itself likewise.
    void setEnvironmentOperations(QuelboWorkspaceEnvironmentOperations *operations) { services_.environment = operations; }

    // ---- Lifecycle ---------------------------------------------------------
    // When the window goes: stops the terminal, console and debug sessions.
    void teardown();

    static QString analysisFailureMessage(const QString &standardOutput, const QString &standardError);

    // ---- Project tree -----------------------------------------------------------
    QList<QuelboFileNode> filteredRoots() const;
    std::optional<QList<QuelboFileNode>> loadChildren(const QUrl &folder);

    // ---- Documents and tabs ---------------------------------------------------
    QString relativePath(const QUrl &fileURL) const;
    QuelboDocumentKind documentKind(const std::optional<QUrl> &fileURL) const;
    void recordDocumentKind(const QUrl &fileURL);
    bool fileChangedOnDisk(const QUrl &fileURL) const;
    using Continuation = std::function<void()>;
    void resolveUnsavedChanges(const std::optional<QUrl> &target, Continuation continuation);
    Continuation takeUnsavedChangesContinuation();
    // Saves the selected file and runs the action only when it is clean after.
    void saveThenContinue(Continuation action);
    void closeFile(const QUrl &fileURL);
    void closeFileWithoutSaving(const QUrl &fileURL);
    // The unsaved-changes answer "Don't Save": the file counts as clean and
    // the pending action runs.
    void discardUnsavedChangesAndContinue();
    // The editor setting "autoSave" as this window reads it.
    bool autoSaveEnabled() const;

    // ---- Opening files and the tree --------------------------------------------
    void openFile(const QUrl &fileURL);
    void openFile(const QUrl &fileURL, qint64 line);
    void refreshProjectTree();
    void openDefaultFile();

    // ---- Editor document hooks ------------------------------------------------
    void documentDidLoad(const QString &text, const QUrl &fileURL);
    // `change` says where the text changed since the editor's last report,
    // when the editor knows; the unsaved-changes test then skips what it
    // already compared.
    void documentTextDidChange(const std::optional<QString> &text, const std::optional<QUrl> &fileURL,
                               const std::optional<QuelboDocumentTextChange> &change = std::nullopt);
    QuelboEditorViewMode viewMode(const std::optional<QUrl> &fileURL) const;
    QuelboCoverageLineData coverageLines(const QUrl &fileURL) const;
    // The native editor's selections, scroll position and folded regions of
    // a file, kept while the window is open; a moved file keeps them.
    void rememberViewState(const QUrl &fileURL, const QuelboDocumentViewState &state);
    void rememberFoldKeys(const QUrl &fileURL, const QSet<QString> &foldKeys);
    void moveViewState(const QUrl &from, const QUrl &to, const QSet<QString> &foldKeys);
    // The file was written behind the editor while the user typed: the
    // window asks "File Changed on Disk".
    void askAboutExternalChange(const QUrl &fileURL);
    // The user kept the editor's text rather than reload over unsaved changes.
    void dismissReloadDiscard();
    // What is on disk now is the file's saved text (Git or another tool
    // wrote it); its stamp is recorded with it.
    void adoptTextAsSaved(const QUrl &fileURL, const QString &text);
    // The selected file's unsaved-changes flag, as an outside writer knows it.
    void setSelectedDocumentDirty(bool dirty);
    // The selected file was reloaded from disk over the editor's text.
    void reloadSelectedDocument();
    bool isSelectedFilePython() const;
    QString selectedFileDisplayName() const;

    // ---- Saving -------------------------------------------------------------------
    // Saves of one window run one after another; `done` runs when this one
    // has finished, whatever its outcome.
    void saveSelectedFile(bool overwrite = false, Continuation done = {});
    std::optional<QUrl> externalChangePromptURL();
    void overwriteExternalChange();
    void reloadExternalChange();
    // A one-line status cleared 4 seconds later unless replaced.
    void setEditorActionStatus(const QString &status);
    bool isSaving() const { return saveRunning_; }
    void scheduleSavedFileAnalysis(const QUrl &fileURL);

    // ---- Editor and preview ---------------------------------------------------------
    void setEditorViewMode(QuelboEditorViewMode mode, const std::optional<QUrl> &fileURL);
    static bool isPreviewable(const QUrl &fileURL);

    // ---- Save As --------------------------------------------------------------------
    // Writes the editor's text to the destination and moves the tab there
    // when nothing changed meanwhile; the old file stays as it was.
    void saveFileTo(const QUrl &destination);

    // ---- Post-save analysis -------------------------------------------------------
    // One analysis per file, 1 s after its newest save.
    void analyzeSavedFile(const QUrl &fileURL, const QUuid &generation);
    void finishSavedFileAnalysis(const QUrl &fileURL, const QUuid &generation);
    bool hasPendingSavedFileAnalysis(const QUrl &fileURL) const;

    // ---- Editor actions -----------------------------------------------------------
    void goToAdjacentDiagnostic(bool forward);
    bool canTransformSelectedFile() const;
    // Optimize Imports (true) or Reformat Code (false) of the editor's text.
    void optimizeImports(bool organizesImports);
    // Extract Method (true) or Extract Variable (false) of the selection.
    void extractVariable(bool extractsMethod, const QString &name);

Q_SIGNALS:
    void changed();
    // Finer signals for views that redraw often.
    void editorRevisionChanged(qint64 revision);
    void rootsChanged();
    void selectedFileChanged();

private:
    QuelboLayoutModel::Hooks layoutHooks();
    QuelboNavigationModel::Hooks navigationHooks();
    QuelboProjectSettingsModel::Hooks projectSettingsHooks();
    QuelboGitModel::Hooks gitHooks();
    QuelboHelperStatusModel::Hooks helperStatusHooks();
    QuelboRunModel::Hooks runHooks();
    QuelboBookmarksModel::Hooks bookmarksHooks();
    QuelboProjectWriteHooks projectWriteHooks();
    void applyLastAnalysisResult();
    void openFileRequest(const QUrl &fileURL, std::optional<qint64> line);
    // Opens the file at the place once unsaved changes are settled; only the
    // newest of several requests opens.
    void openFileAt(const QUrl &fileURL, std::optional<qint64> line, qint64 column, bool recordHistory);
    void openStep(qint64 generation, const QUrl &fileURL, std::optional<qint64> line, qint64 column,
                  bool recordHistory, Continuation completion);
    void runNextSave();
    void performSave(bool overwrite, Continuation done);
    void finishSave(Continuation done);
    void recordModificationDate(const QUrl &fileURL);
    void setDirty(bool dirty);
    void bumpEditorRevision();

    Services services_;
    QUuid id_ = QUuid::createUuid();
    QUrl projectURL_;
    QuelboSettingsStore *defaults_ = nullptr;
    QuelboHelperClient *helperClient_ = nullptr;
    quint64 helperConnectionObserver_ = 0;
    std::unique_ptr<QuelboProjectStore> projectStore_;
    std::unique_ptr<QuelboActiveEditor> editorBridge_;
    std::unique_ptr<QuelboDebugSessionModel> debugger_;
    std::unique_ptr<QuelboLocalHistoryStore> localHistoryStore_;
    std::unique_ptr<QuelboWorkspaceWindowStateStore> workspaceState_;
    std::unique_ptr<QuelboBookmarksModel> bookmarksModel_;
    std::unique_ptr<QuelboTerminalsModel> terminalsModel_;
    std::unique_ptr<QuelboProjectTree> projectTree_;
    class FileOperationsHost;
    std::unique_ptr<FileOperationsHost> fileOperationsHost_;
    std::unique_ptr<QuelboProjectFileOperations> fileOperations_;
    std::unique_ptr<QuelboAssistantEditsModel> assistantEditsModel_;
    std::unique_ptr<QuelboProjectReplaceModel> projectReplaceModel_;
    QuelboGitModel gitModel_;
    QuelboHelperStatusModel helperStatus_;
    QuelboRunModel runModel_;
    QuelboToolResultsModel toolResults_;

    DocumentState documents_;
    std::unique_ptr<QuelboNavigationModel> navigationModel_;
    std::unique_ptr<QuelboLayoutModel> layoutModel_;
    std::unique_ptr<QuelboProjectSettingsModel> projectSettingsModel_;
    EditorState editor_;
    TreeState tree_;
    std::optional<QString> errorMessage_;

    Continuation unsavedChangesContinuation_;
    // Saves and Saves As waiting for the one running; each calls its
    // argument when it has finished.
    QList<std::function<void(Continuation)>> pendingSaves_;
    void enqueueSave(std::function<void(Continuation)> save);
    void performSaveAs(const QUrl &destination, Continuation done);
    bool saveRunning_ = false;

    // Post-save analysis, by standardized path: the sleeping timer and the
    // generation of the newest analysis.
    QHash<QString, QPointer<QTimer>> savedFileAnalysisTasks_;
    QHash<QString, QUuid> savedFileAnalysisGenerations_;
    void mergeSavedFileDiagnostics(const QString &path, const QUuid &generation, QList<QuelboProjectDiagnostic> list);
    void failSavedFileAnalysis(const QString &path, const QUuid &generation, const QString &message);
    void analyzeWithLanguageServer(const QString &path, const QUuid &generation, const QString &content,
                                   bool retryOnFailure);
    // The editor transforms' shared start: a non-Python file is refused with
    // the status, a second request while one runs is ignored, "TITLE…" is
    // shown. Gives the standardized path of the file being transformed.
    std::optional<QString> beginEditorTransform(const QString &title);
    // Their shared end: the tool's text replaces the buffer as one undoable
    // edit, only while the same file is active and still holds startText;
    // unchangedStatus, when given, is shown instead of an edit that changes
    // nothing.
    void applyEditorTransform(const QString &title, const QString &path, const QString &startText,
                              const QString &busyWords, const QString &newText, const QString &toolLabel,
                              const std::optional<QString> &unchangedStatus);
    void finishEditorTransform(const QString &status);
};
