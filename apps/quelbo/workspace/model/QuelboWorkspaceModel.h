#pragma once

#include "QuelboEditorCaretStatus.h"
#include "QuelboBookmarksModel.h"
#include "QuelboCoverageEntry.h"
#include "QuelboCoverageLineData.h"
#include "QuelboDocumentKind.h"
#include "QuelboDocumentSavingModel.h"
#include "QuelboDocumentStateModel.h"
#include "QuelboEditorTabsModel.h"
#include "QuelboEditorActionsModel.h"
#include "QuelboEditorModels.h"
#include "QuelboFileNode.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/vcs/model/QuelboGitWindow.h"
#include "QuelboLayoutModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/feature_host/QuelboWindowAlert.h"
#include "QuelboNavigationModel.h"
#include "QuelboProjectSettingsModel.h"
#include "QuelboRunModel.h"
#include "QuelboTerminalsModel.h"
#include "QuelboToolResultsModel.h"
#include "QuelboWorkspaceModelParts.h"
#include "QuelboDocumentViewState.h"
#include "QuelboTestCaseResult.h"

#include "apps/quelbo/foundation/QuelboDocumentDirtyTracker.h"
#include "libs/helper_protocol/QuelboHelperPipTypes.h"
#include "apps/quelbo/project/QuelboCloudServiceLink.h"
#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"
#include "apps/quelbo/project/QuelboProfilerEntry.h"
#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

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
class QuelboDocumentsFileOperationsHost;
class QuelboDebugSessionModel;
class QuelboHelperClient;
class QuelboLocalHistoryStore;
class QuelboProjectFileOperations;
class QuelboProjectReplaceModel;
class QThreadPool;
class QuelboProjectStore;
class QuelboProjectTree;
class QuelboProjectDiskWatcher;
class QuelboSavedFileAnalysis;
class QuelboCheckerActivityModel;
class QuelboTerminalSessionDriver;
class QuelboSettingsStore;
class QuelboWorkspaceEnvironmentOperations;
class QuelboWorkspaceWindowStateStore;
class QuelboWorkspaceRuntime;
class QuelboProjectVenvWatcher;
class QuelboWindowDocuments;
class QuelboWorkspaceModel;
class QuelboWorkspaceProject;
struct QuelboProjectWriteHooks;

// What the model reaches outside itself. Every member but the Helper
// client and the runtime may be left empty: the process-wide instances (or
// no one, for the run orchestration's terminal sessions and the environment
// model's operations) are used.
struct QuelboWorkspaceServices {
    // The window's Helper client, named by whoever makes the window: a model
    // made without one stops at once rather than reach the user's Helper.
    QuelboHelperClient *helperClient = nullptr;
    // The embedded runtime and toolchain as the window reaches them, named
    // likewise; it outlives the model.
    QuelboWorkspaceRuntime *runtime = nullptr;
    QuelboSettingsStore *defaults = nullptr;
    std::function<std::unique_ptr<QuelboDebugSessionModel>()> makeDebugger;
    QuelboTerminalSessionDriver *terminalSessions = nullptr;
    QuelboWorkspaceEnvironmentOperations *environment = nullptr;
    // Where local history is kept; none: the store's own folder.
    std::optional<QUrl> localHistoryRoot;
    // The serial worker of local history, shared by the windows (see the
    // registry); none: the store's own.
    QThreadPool *localHistoryWorker = nullptr;
    // The workers that list the project tree and free old ones; none: the
    // tree's own.
    QThreadPool *projectTreeWorkers = nullptr;
    // The editor setting "autoSave"; empty: the settings document's value.
    std::function<bool()> autoSave;
};

// The model of one project window: everything the window shows lives here.
// It owns its project (the record's store, with the Helper client and the
// defaults it was made with), editor bridge, debugger, local-history store,
// window-state store and dirty tracker, and one model per concern. Anyone
// holding it reads those models; only the window's composition, through
// parts(), gets them to change, and hands each view and controller the few
// it shows or drives. Every change happens on the main thread and is
// announced by its concern's own signal, so a view hears only what it shows. Work that outlives a call holds the model through a
// QPointer and does nothing once it is gone.
class QuelboWorkspaceModel : public QObject, public QuelboWindowAlert {
    Q_OBJECT
public:
    using Services = QuelboWorkspaceServices;

    // ---- State, by concern -------------------------------------------------
    using FileStamp = QuelboDocumentStateModel::FileStamp;
    using LayoutState = QuelboLayoutModel::State;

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
    // The window's project record, read-only: the composition hands the
    // project (see QuelboWorkspaceModelParts) to whoever changes it.
    const QuelboProjectStore &projectStore() const;
    const QuelboActiveEditor &editorBridge() const { return *editorBridge_; }
    const QuelboDebugSessionModel &debugger() const { return *debugger_; }
    const QuelboLocalHistoryStore &localHistoryStore() const { return *localHistoryStore_; }
    const QuelboWorkspaceWindowStateStore &workspaceState() const { return *workspaceState_; }
    const QuelboSettingsStore &defaults() const { return *defaults_; }
    const QuelboProjectTree &projectTree() const { return *projectTree_; }
    // Creating, renaming, moving and deleting project files, which the tabs
    // and the per-file states follow.
    const QuelboProjectFileOperations &fileOperations() const { return *fileOperations_; }
    const QuelboHelperClient &helperClient() const { return *helperClient_; }
    // What the window shows of its Git repository.
    const QuelboGitModel &gitModel() const { return gitModel_; }
    // What the window knows of the Helper and the project environment it reported.
    const QuelboHelperStatusModel &helperStatus() const { return helperStatus_; }
    // The Run surface: configurations, the transcript, input and the debugger's place.
    const QuelboRunModel &runModel() const { return runModel_; }
    // Tests, coverage, the profile, the problems and the project task that runs.
    const QuelboToolResultsModel &toolResults() const { return toolResults_; }
    // Where the window shows its tools, surfaces and panels, and their sizes.
    const QuelboLayoutModel &layoutModel() const { return *layoutModel_; }
    // The project's bookmarks and breakpoints.
    const QuelboBookmarksModel &bookmarksModel() const { return *bookmarksModel_; }
    // The recent files, Back and Forward, and the navigation palette.
    const QuelboNavigationModel &navigationModel() const { return *navigationModel_; }
    // The settings and clone dialogs, what the settings dialog reads and
    // saves, and the toolbar's run configuration.
    const QuelboProjectSettingsModel &projectSettingsModel() const { return *projectSettingsModel_; }
    // The terminal, console and debug surfaces' states and Helper terminal sessions.
    const QuelboTerminalsModel &terminalsModel() const { return *terminalsModel_; }
    // The tabs and the selected file.
    const QuelboEditorTabsModel &editorTabs() const { return *editorTabs_; }
    // What the window knows of each file: kind, stamps, dirty, read-only and plain.
    const QuelboDocumentStateModel &documentState() const { return *documentState_; }
    // Saving, its questions, and the copies of unsaved edits.
    const QuelboDocumentSavingModel &documentSaving() const { return *documentSaving_; }
    // Problem navigation, the editor transforms and the status line they report through.
    const QuelboEditorActionsModel &editorActions() const { return *editorActions_; }
    // The check of each saved Python file and the diagnostics it leaves.
    const QuelboSavedFileAnalysis &savedFileAnalysis() const { return *savedFileAnalysis_; }
    // Whether the project's checker analyses, and since when.
    const QuelboCheckerActivityModel &checkerActivity() const { return *checkerActivity_; }
    // The reviewed edits the assistant proposes, written all or none.
    const QuelboAssistantEditsModel &assistantEditsModel() const { return *assistantEditsModel_; }
    // Project-wide replace.
    const QuelboProjectReplaceModel &projectReplaceModel() const { return *projectReplaceModel_; }
    // The sub-models the model lends out read-only above, for the window's
    // composition to hand on (see QuelboWorkspaceModelParts).
    QuelboWorkspaceModelParts parts(QuelboWorkspacePartsKey);
    // What the window's code editors and previews show and report to, their
    // language requests going to `language`; the composition hands it to
    // each editor it makes.
    std::shared_ptr<const QuelboEditorModels> editorModels(QuelboWorkspacePartsKey, std::shared_ptr<QuelboLanguageService> language);

    const LayoutState &layout() const { return layoutModel_->state(); }
    // The project's test files, counted when the project is read again.
    qint64 projectTestFileCount() const { return projectTestFileCount_; }
    const HelperState &helper() const { return helperStatus_.state(); }
    const GitState &git() const { return gitModel_.state(); }
    const RunState &run() const { return runModel_.state(); }
    const ResultsState &results() const { return toolResults_.state(); }
    // The message of the window's error alert, while it shows.
    const std::optional<QString> &errorMessage() const override { return errorMessage_; }

    void setErrorMessage(const std::optional<QString> &message) override;
    QMetaObject::Connection onErrorMessageChanged(QObject *context, std::function<void()> changed) override;
    // The environment and services model, which attaches itself likewise.
    void setEnvironmentOperations(QuelboWorkspaceEnvironmentOperations *operations) { services_.environment = operations; }

    // ---- Lifecycle ---------------------------------------------------------
    // When the window goes: stops the terminal, console and debug sessions.
    void teardown();


    // ---- Project paths -----------------------------------------------------------
    // A file's path under the project, or its file name when it lies outside.
    QString relativePath(const QUrl &fileURL) const;
    void refreshProjectTree();
    // What the window's Git controllers are given of it.
    QuelboGitWindow gitWindow();


Q_SIGNALS:
    void rootsChanged();
    void errorMessageChanged();
    // An item of the tree was copied or cut, or the clipboard emptied.
    void clipboardChanged();

private:
    // The window's documents interface, which the model implements through it.
    friend class QuelboWorkspaceDocuments;
    QuelboWorkspaceModelParts ownParts();
    QuelboLayoutModel::Hooks layoutHooks();
    QuelboNavigationModel::Hooks navigationHooks();
    void makeDocuments();
    // The tabs of the last session come back; from then on they are stored.
    void restoreOpenTabs();
    void storeOpenTabs();
    QuelboProjectSettingsModel::Hooks projectSettingsHooks();
    QuelboEditorActionsModel::Hooks editorActionsHooks();
    QuelboGitModel::Hooks gitHooks();
    QuelboHelperStatusModel::Hooks helperStatusHooks();
    void watchHelperSocket();
    // The window follows the disk: the open files and the folders the tree lists.
    void followTheDisk();
    // Tells the Helper client which interpreter the project's record names.
    void announceProjectInterpreter();
    void followListedFolders();
    // The dependency manifests at the root changed: the environment is read again.
    void followManifests();
    // What the project needs is judged again: through the Helper's
    // environment when it runs, otherwise from the project's files.
    void readEnvironmentAgain();
    QuelboRunModel::Hooks runHooks();
    QuelboBookmarksModel::Hooks bookmarksHooks();
    QuelboProjectWriteHooks projectWriteHooks();

    Services services_;
    QUuid id_ = QUuid::createUuid();
    QUrl projectURL_;
    QuelboSettingsStore *defaults_ = nullptr;
    QuelboHelperClient *helperClient_ = nullptr;
    QuelboWorkspaceRuntime *runtime_ = nullptr;
    quint64 helperConnectionObserver_ = 0;
    // The Helper's socket as last seen (device, inode and change time; empty
    // for none): a new one means a Helper has come up.
    QByteArray helperSocketSeen_;
    std::unique_ptr<QuelboWorkspaceProject> project_;
    std::unique_ptr<QuelboActiveEditor> editorBridge_;
    std::unique_ptr<QuelboDebugSessionModel> debugger_;
    std::unique_ptr<QuelboLocalHistoryStore> localHistoryStore_;
    std::unique_ptr<QuelboWorkspaceWindowStateStore> workspaceState_;
    std::unique_ptr<QuelboBookmarksModel> bookmarksModel_;
    std::unique_ptr<QuelboTerminalsModel> terminalsModel_;
    std::unique_ptr<QuelboProjectTree> projectTree_;
    std::unique_ptr<QuelboAssistantEditsModel> assistantEditsModel_;
    std::unique_ptr<QuelboProjectReplaceModel> projectReplaceModel_;
    QuelboGitModel gitModel_;
    QuelboHelperStatusModel helperStatus_;
    QuelboRunModel runModel_;
    QuelboToolResultsModel toolResults_;

    std::unique_ptr<QuelboNavigationModel> navigationModel_;
    std::unique_ptr<QuelboDocumentStateModel> documentState_;
    std::unique_ptr<QuelboEditorTabsModel> editorTabs_;
    std::unique_ptr<QuelboDocumentSavingModel> documentSaving_;
    std::unique_ptr<QuelboDocumentsFileOperationsHost> fileOperationsHost_;
    std::unique_ptr<QuelboProjectFileOperations> fileOperations_;
    std::unique_ptr<QuelboLayoutModel> layoutModel_;
    std::unique_ptr<QuelboProjectSettingsModel> projectSettingsModel_;
    std::unique_ptr<QuelboEditorActionsModel> editorActions_;
    std::unique_ptr<QuelboSavedFileAnalysis> savedFileAnalysis_;
    std::unique_ptr<QuelboCheckerActivityModel> checkerActivity_;
    std::unique_ptr<QuelboWindowDocuments> documents_;
    qint64 projectTestFileCount_ = 0;
    std::optional<QString> errorMessage_;
    std::unique_ptr<QuelboProjectDiskWatcher> diskWatcher_;
    std::unique_ptr<QuelboProjectVenvWatcher> venvWatcher_;
    QStringList manifestStamp_;
    // The folders the tree listed last and the Python files in them (standardized paths).
    QSet<QString> listedFolders_;
    QSet<QString> listedPythonFiles_;
};
