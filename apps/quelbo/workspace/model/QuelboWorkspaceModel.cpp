/*
 * Builds the models behind one project window, wires them to each other and owns most of them. The
 * models do not know the window: they ask it for things through hooks, small sets of callbacks
 * made here that reach the other models when called. The constructor's order matters, as later
 * models take references to earlier ones and stored state is read before changes to it are saved.
 * After that, signals from the project store, the disk and the Helper connection drive the
 * updates. teardown() stores the tabs and stops the sessions, and the destructor takes back the
 * Helper observer.
 */
#include "QuelboWorkspaceModel.h"

#include "QuelboDocumentsFileOperationsHost.h"

#include "QuelboActiveEditor.h"
#include "QuelboAssistantEditsModel.h"
#include "QuelboProjectFileOperations.h"
#include "QuelboProjectReplaceModel.h"
#include "QuelboProjectDiskWatcher.h"
#include "apps/quelbo/project/QuelboProjectVenvWatcher.h"
#include "QuelboProjectTree.h"
#include "QuelboSavedFileAnalysis.h"
#include "QuelboCheckerActivityModel.h"
#include "QuelboStoredTabs.h"
#include "QuelboDebugSessionModel.h"
#include "apps/quelbo/feature_host/QuelboWorkspaceEnvironmentOperations.h"
#include "QuelboWorkspaceDocuments.h"
#include "QuelboWorkspaceProject.h"
#include "QuelboWorkspaceRuntime.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrent>

#include <sys/stat.h>

namespace {

// Checked while the members are initialised, because the Helper status model is given *client
// there; a null has to end the program before it is dereferenced.
QuelboHelperClient *handedHelperClient(QuelboHelperClient *client)
{
    if (!client)
        qFatal("A workspace model was made without a Helper client: whoever makes the window hands it one.");
    return client;
}

QuelboWorkspaceRuntime *handedRuntime(QuelboWorkspaceRuntime *runtime)
{
    if (!runtime)
        qFatal("A workspace model was made without a runtime: whoever makes the window hands it one.");
    return runtime;
}

} // namespace

// The hooks made in the initialiser list do no more than capture this. The models they reach are
// created further down, so no hook may be called before the body has made its target.
QuelboWorkspaceModel::QuelboWorkspaceModel(const QUrl &projectURL, Services services, QObject *parent)
    : QObject(parent)
    , services_(std::move(services))
    // The folder, standardized.
    , projectURL_(QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(projectURL)))
    , helperClient_(handedHelperClient(services_.helperClient))
    , runtime_(handedRuntime(services_.runtime))
    , gitModel_(projectURL_, gitHooks())
    , helperStatus_(*helperClient_, helperStatusHooks())
    , runModel_(runHooks())
{
    // 1. Owned objects and plain initial values, nothing announced yet.
    defaults_ = services_.defaults ? services_.defaults : &QuelboSettingsStore::standard();
    // The adapter just stores the reference, which is why it can be given a model that is still
    // under construction.
    documents_ = std::make_unique<QuelboWorkspaceDocuments>(*this);
    editorBridge_ = std::make_unique<QuelboActiveEditor>();
    // New bytes on disk (a revert, another program's save, a git operation)
    // are checked like a save's, so the problems shown are those of the text shown.
    connect(editorBridge_.get(), &QuelboActiveEditor::reloadingFromDisk, this, [this] {
        // The tabs and the analysis do not exist yet when this is connected; they must be there
        // before the bridge first reloads. With no file selected there is nothing to check.
        if (const auto &selected = editorTabs_->selectedFileURL())
            savedFileAnalysis_->schedule(*selected);
    });
    // A caller may supply its own debugger through the services; without a factory the standard
    // session model is used. Either way the window owns it, and the bookmarks model below needs it
    // to exist.
    debugger_ = services_.makeDebugger ? services_.makeDebugger() : std::make_unique<QuelboDebugSessionModel>();
    localHistoryStore_ = std::make_unique<QuelboLocalHistoryStore>(services_.localHistoryRoot, services_.localHistoryWorker);
    terminalsModel_ = std::make_unique<QuelboTerminalsModel>(*helperClient_, services_.terminalSessions);
    // A stopped session leaves no place where the debugger stands.
    connect(terminalsModel_.get(), &QuelboTerminalsModel::sessionStopped, this, [this] {
        // Sessions stop without any debugging too; the test keeps those from announcing a change
        // of a location that was never set.
        if (run().debugLocation)
            runModel_.setDebugLocation(std::nullopt);
    });
    projectTree_ = std::make_unique<QuelboProjectTree>(services_.projectTreeWorkers);
    connect(projectTree_.get(), &QuelboProjectTree::rootsChanged, this, &QuelboWorkspaceModel::rootsChanged);

    // 2. The project's bookmarks.
    bookmarksModel_ = std::make_unique<QuelboBookmarksModel>(projectURL_, *defaults_, *debugger_, bookmarksHooks());

    // 3-4. The window's own project store and the run mode it implies.
    project_ = std::make_unique<QuelboWorkspaceProject>(projectURL_, *helperClient_, *defaults_);
    // The store belongs to project_, and the models below are built with a reference to it, so
    // project_ has to be made before them.
    QuelboProjectStore &projectStore = project_->projectStore();
    editorActions_ = std::make_unique<QuelboEditorActionsModel>(projectURL_, *editorBridge_, projectStore, *helperClient_, *runtime_,
                                                                toolResults_, editorActionsHooks());
    savedFileAnalysis_ = std::make_unique<QuelboSavedFileAnalysis>(projectURL_, projectStore, *helperClient_, *runtime_,
                                                                   helperStatus_, toolResults_);
    checkerActivity_ = std::make_unique<QuelboCheckerActivityModel>(projectURL_.toLocalFile(), *helperClient_);
    projectSettingsModel_ = std::make_unique<QuelboProjectSettingsModel>(
        projectURL_, QuelboProjectSettingsModel::Parts{projectStore, *defaults_, *helperClient_, helperStatus_, runModel_, *runtime_},
        projectSettingsHooks());

    // 5. The per-project window state; from here on changes are announced.
    workspaceState_ = std::make_unique<QuelboWorkspaceWindowStateStore>(projectURL_, *defaults_);

    // 6-11. Every request about the project carries the interpreter its
    // record names, from the first one on.
    connect(&projectStore, &QuelboProjectStore::changed, this, &QuelboWorkspaceModel::announceProjectInterpreter);
    // The connection above comes first, so a change raised by this call is already heard.
    projectStore.setActiveProject(projectURL_.toLocalFile());
    // Called directly as well, so the Helper client has the interpreter even if activating the
    // project raised no change signal.
    announceProjectInterpreter();
    navigationModel_ = std::make_unique<QuelboNavigationModel>(projectURL_, *workspaceState_, navigationHooks());
    makeDocuments();
    // The bridge may ask before makeDocuments() has run its course or while the window is being
    // taken down; without tabs no file counts as selected.
    editorBridge_->isSelectedFile = [this](const QUrl &fileURL) { return editorTabs_ && editorTabs_->isSelected(fileURL); };
    editorBridge_->selectedDocumentIsPlain = [this] {
        // The same guard for the document state: until it exists, the answer is that the document
        // is not plain.
        return documentState_ && documentState_->isPlainDocument(editorTabs_->selectedFileURL());
    };
    savedFileAnalysis_->applyLastResult();
    layoutModel_ = std::make_unique<QuelboLayoutModel>(*workspaceState_, id_, layoutHooks());

    followTheDisk();

    // 12-14.
    refreshProjectTree();
    bookmarksModel_->restore();
    restoreOpenTabs();

    // 15. The debugger's callbacks hold the models they reach weakly: the
    // Run surface shows where it stopped, the debug terminal how it ended.
    debugger_->onLocationChange = [run = QPointer<QuelboRunModel>(&runModel_)](const std::optional<QuelboDebugLocation> &location) {
        if (run)
            run->followDebugger(location);
    };
    debugger_->onSessionEnd = [terminals = QPointer<QuelboTerminalsModel>(terminalsModel_.get())](const std::optional<QString> &message) {
        if (terminals)
            terminals->endVisualDebugSession(message);
    };

    assistantEditsModel_ = std::make_unique<QuelboAssistantEditsModel>(projectURL_, projectWriteHooks());
    projectReplaceModel_ = std::make_unique<QuelboProjectReplaceModel>(projectURL_, projectWriteHooks());

    // 16-19.
    helperStatus_.invalidateStatus();
    // Runs from the event loop, after the constructor has returned and all models exist. With this
    // as the context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { helperStatus_.refreshDependentState(); });
    // The connection tells at once when the Helper exits or crashes, and when
    // it is reached again; the observer lives no longer than the model.
    helperConnectionObserver_ = helperClient_->transport().addConnectionObserver([this](bool connected) {
        // Queued, so the status model is called on this object's thread and never from inside the
        // transport's own notification, whichever thread that comes from.
        QMetaObject::invokeMethod(this, [this, connected] { helperStatus_.handleConnectionChange(connected); },
                                  Qt::QueuedConnection);
    });
    watchHelperSocket();
    // The Helper ended and was started again: the status bar says so.
    connect(&helperStatus_, &QuelboHelperStatusModel::notice, this, [this](const QString &text) { editorActions_->setStatus(text); });
    gitModel_.refreshStatus();
    // Only the surface that is shown gets a session at the start. With no results surface set,
    // both comparisons are false and nothing is started.
    if (layout().resultsSurface == QuelboResultsSurface::terminal || layout().resultsSurface == QuelboResultsSurface::console)
        terminalsModel_->startSession(*layout().resultsSurface);
}

void QuelboWorkspaceModel::watchHelperSocket()
{
    // A Helper that comes up without a request of ours (slow to open its
    // socket, or started by hand) opens a new socket: the window reads its
    // status again. The folder is watched by the system, never polled; a
    // socket left behind by a Helper that died is no new one.
    const QString socket = helperClient_->transport().socketPath();
    // No path means no folder to watch; the connection observer is then the remaining source of
    // news.
    if (socket.isEmpty())
        return;
    // Names one particular socket by device, inode and change time. The time is needed because a
    // file system may give a deleted file's inode to the next one: the same device and inode with
    // a later time is still a new socket. A missing path, or a file that is no socket, gives an
    // empty identity.
    const auto identity = [socket]() -> QByteArray {
        struct stat info {};
        if (::stat(QFile::encodeName(socket).constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
            return {};
        return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino)) + ':'
               + QByteArray::number(qint64(info.st_ctim.tv_sec)) + ':' + QByteArray::number(qint64(info.st_ctim.tv_nsec));
    };
    // The socket that exists now is the starting point, so the first event in the folder does not
    // report it as new.
    helperSocketSeen_ = identity();
    // The folder is watched rather than the socket, since the socket may not exist yet and a watch
    // on a file ends when that file is deleted.
    auto *watcher = new QFileSystemWatcher(QStringList{QFileInfo(socket).absolutePath()}, this);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this, identity] {
        // The folder changes for other files as well. An unchanged identity is ignored; a vanished
        // socket empties the remembered one, so whichever socket appears next counts as new.
        const auto now = identity();
        const bool isNew = !now.isEmpty() && now != helperSocketSeen_;
        // Remembered before the status model is called, so a further event for the same socket
        // finds it known.
        helperSocketSeen_ = now;
        if (isNew)
            helperStatus_.handleConnectionChange(true);
    });
}

// The observer holds a bare pointer to this window, so it must be gone before the members are. The
// Helper client is used here, hence it has to outlive the window.
QuelboWorkspaceModel::~QuelboWorkspaceModel()
{
    helperClient_->transport().removeConnectionObserver(helperConnectionObserver_);
}

void QuelboWorkspaceModel::announceProjectInterpreter()
{
    QuelboProjectStore &store = project_->projectStore();
    const auto root = store.projectRootURL();
    const auto choice = runtime_->interpreterChoice(store.project, root);
    // Requests name the project by the window's folder or by the record's root.
    helperClient_->setProjectInterpreter(projectURL_.toLocalFile(), choice);
    // Cleaned paths are compared so that /work/app/ and /work/app count as one and the call is not
    // made twice. A record without a root leaves just the window's folder.
    if (root && QDir::cleanPath(*root) != QDir::cleanPath(projectURL_.toLocalFile()))
        helperClient_->setProjectInterpreter(*root, choice);
}

QuelboEditorActionsModel::Hooks QuelboWorkspaceModel::editorActionsHooks()
{
    // The selection and the caret are looked up at each call, so an action works on the file
    // selected then, not on the one selected when the hooks were made.
    QuelboEditorActionsModel::Hooks hooks;
    hooks.selectedFile = [this] { return editorTabs_->selectedFileURL(); };
    hooks.caret = [this] { return documentState_->editorStatus(); };
    hooks.openFile = [this](const QUrl &fileURL, qint64 line) { editorTabs_->openFile(fileURL, line); };
    hooks.showError = [this](const QString &message) { setErrorMessage(message); };
    return hooks;
}

std::shared_ptr<const QuelboEditorModels> QuelboWorkspaceModel::editorModels(QuelboWorkspacePartsKey, std::shared_ptr<QuelboLanguageService> language)
{
    // The shared pointer owns the bundle alone. The models in it are this window's, so holding the
    // bundle does not keep them alive and it must not be used after the window is gone.
    return std::make_shared<const QuelboEditorModels>(QuelboEditorModels{
        .owner = this,
        .projectURL = projectURL_,
        .bridge = *editorBridge_,
        .tabs = *editorTabs_,
        .documents = *documentState_,
        .saving = *documentSaving_,
        .bookmarks = *bookmarksModel_,
        .debugger = *debugger_,
        .run = runModel_,
        .results = toolResults_,
        .helperStatus = helperStatus_,
        .projectStore = project_->projectStore(),
        .language = std::move(language),
        .showError = [this](const QString &message) { setErrorMessage(message); },
    });
}

// The key's value is not read; being able to make one is what admits a caller. The window's own
// code uses ownParts() instead.
QuelboWorkspaceModelParts QuelboWorkspaceModel::parts(QuelboWorkspacePartsKey) { return ownParts(); }

// Put together anew at each call from dereferenced pointers, so every part must already exist. Do
// not call this, directly or through documents_, until the constructor has made the last of them,
// the assistant edits and project replace models.
QuelboWorkspaceModelParts QuelboWorkspaceModel::ownParts()
{
    return {
        .project = *project_,
        .editorTabs = *editorTabs_,
        .documentState = *documentState_,
        .documentSaving = *documentSaving_,
        .editorBridge = *editorBridge_,
        .layoutModel = *layoutModel_,
        .helperStatus = helperStatus_,
        .gitModel = gitModel_,
        .projectSettingsModel = *projectSettingsModel_,
        .debugger = *debugger_,
        .runModel = runModel_,
        .toolResults = toolResults_,
        .bookmarksModel = *bookmarksModel_,
        .terminalsModel = *terminalsModel_,
        .editorActions = *editorActions_,
        .localHistoryStore = *localHistoryStore_,
        .workspaceState = *workspaceState_,
        .projectTree = *projectTree_,
        .fileOperations = *fileOperations_,
        .navigationModel = *navigationModel_,
        .savedFileAnalysis = *savedFileAnalysis_,
        .checkerActivity = *checkerActivity_,
        .assistantEditsModel = *assistantEditsModel_,
        .projectReplaceModel = *projectReplaceModel_,
    };
}

// ---- Small setters ------------------------------------------------------------

void QuelboWorkspaceModel::setErrorMessage(const std::optional<QString> &message)
{
    errorMessage_ = message;
    // Announced even when the message equals the last one, so the same error raised twice is heard
    // twice. An empty optional clears the message.
    Q_EMIT errorMessageChanged();
}

QMetaObject::Connection QuelboWorkspaceModel::onErrorMessageChanged(QObject *context, std::function<void()> changed)
{
    // The connection ends with the context object, so a listener that is destroyed needs no
    // clean-up; the returned handle lets it stop earlier.
    return connect(this, &QuelboWorkspaceModel::errorMessageChanged, context, std::move(changed));
}

QString QuelboWorkspaceModel::relativePath(const QUrl &fileURL) const { return project_->relativePath(fileURL); }

const QuelboProjectStore &QuelboWorkspaceModel::projectStore() const { return project_->projectStore(); }

// ---- Lifecycle ----------------------------------------------------------------

void QuelboWorkspaceModel::teardown()
{
    // Takes the last caret places while the tabs are still open. The destructor does not call
    // teardown(), so whoever closes the window must do so first.
    storeOpenTabs();
    terminalsModel_->stopSessions();
}

void QuelboWorkspaceModel::restoreOpenTabs()
{
    // Stored from here on: each change of the tabs or the selection, and
    // the carets once more when the window goes.
    connect(editorTabs_.get(), &QuelboEditorTabsModel::tabsChanged, this, &QuelboWorkspaceModel::storeOpenTabs);
    connect(editorTabs_.get(), &QuelboEditorTabsModel::selectedFileChanged, this, &QuelboWorkspaceModel::storeOpenTabs);
    // Read before any tab is opened: restoring can raise the signals connected above, and
    // storeOpenTabs() would then write over the text still to be restored.
    const auto stored = workspaceState_->string(QuelboWorkspaceWindowStateStore::Key::openTabs);
    // No stored text and text that cannot be decoded both give an empty optional, which opens the
    // default file. Three stored tabs whose files are all gone give an empty list with a
    // storedCount of 3 and open it too; a storedCount of 0 opens nothing.
    const auto tabs = stored ? QuelboStoredTabs::decode(*stored, projectURL_) : std::nullopt;
    // A window whose tabs were all closed comes back with none; one whose
    // files have all gone since opens the project's usual file.
    if (tabs && !tabs->tabs.isEmpty())
        editorTabs_->restoreTabs(tabs->tabs, tabs->selected);
    else if (!tabs || tabs->storedCount > 0)
        editorTabs_->openDefaultFile();
}

void QuelboWorkspaceModel::storeOpenTabs()
{
    const QString text = QuelboStoredTabs::encode(editorTabs_->tabPlaces(), editorTabs_->selectedFileURL(), projectURL_);
    // Opening a file can raise both connected signals; the second call finds the same text and
    // skips the write.
    if (workspaceState_->string(QuelboWorkspaceWindowStateStore::Key::openTabs) != text)
        workspaceState_->setString(text, QuelboWorkspaceWindowStateStore::Key::openTabs);
}

// ---- What the concern models ask of the window -------------------------------------

QuelboHelperStatusModel::Hooks QuelboWorkspaceModel::helperStatusHooks()
{
    QuelboHelperStatusModel::Hooks hooks;
    // The snapshot is made from the store and runtime as they are at the call, joined with the
    // Helper status passed in, which may be absent.
    hooks.projectSnapshot = [this](const std::optional<QuelboHelperClient::HelperStatus> &status) {
        return project_->projectStore().snapshot(status, std::nullopt, runtime_->projectStoreRuntime());
    };
    // Terminal sessions depend on the Helper, so they are stopped when it goes; helperAvailable
    // starts one again for the surface that is shown.
    hooks.helperUnavailable = [this] { terminalsModel_->stopSessions(); };
    hooks.helperAvailable = [this] {
        if (layout().resultsSurface == QuelboResultsSurface::terminal
            || layout().resultsSurface == QuelboResultsSurface::console)
            terminalsModel_->startSession(*layout().resultsSurface);
        else if (layout().resultsSurface == QuelboResultsSurface::services && services_.environment)
            services_.environment->refreshDocker();
        // Packages and branches are read again whichever surface is shown, unlike the session and
        // the Docker list above.
        if (services_.environment) {
            // Left to the event loop so that the code reporting the Helper can finish first. The
            // environment is tested again because the call comes later.
            QTimer::singleShot(0, this, [this] {
                if (services_.environment)
                    services_.environment->refreshPackages();
            });
            // An existence test rather than a directory test: in a linked worktree or a submodule,
            // .git is a plain file.
            if (QFileInfo::exists(projectURL_.toLocalFile() + QStringLiteral("/.git")))
                services_.environment->refreshGitBranches();
        }
    };
    return hooks;
}

QuelboGitModel::Hooks QuelboWorkspaceModel::gitHooks()
{
    QuelboGitModel::Hooks hooks;
    // The return value says whether a load was started. On false the finished callback is dropped
    // uncalled, so the git model must not wait for it; on true the environment has taken it over.
    hooks.loadStatus = [this](qint64 generation, std::function<void()> finished) {
        if (!services_.environment)
            return false;
        services_.environment->reloadGitStatus(generation, std::move(finished));
        return true;
    };
    return hooks;
}

QuelboGitWindow QuelboWorkspaceModel::gitWindow()
{
    // What is handed out belongs to this window, and the last entry calls back into it, so the
    // result must not be used once the window is gone.
    return {*project_,
            *documents_,
            gitModel_,
            helperStatus_,
            *localHistoryStore_,
            [this] { layoutModel_->showToolWindow(QuelboToolWindowID::commit); }};
}

QuelboRunModel::Hooks QuelboWorkspaceModel::runHooks()
{
    QuelboRunModel::Hooks hooks;
    hooks.openFile = [this](const QUrl &fileURL, qint64 line) { editorTabs_->openFile(fileURL, line); };
    return hooks;
}

// The bookmarks model is made before the tabs, the documents and the layout these hooks reach,
// which is why its restore() waits until the constructor has made them.
QuelboBookmarksModel::Hooks QuelboWorkspaceModel::bookmarksHooks()
{
    QuelboBookmarksModel::Hooks hooks;
    hooks.selectedFile = [this] { return editorTabs_->selectedFileURL(); };
    hooks.caret = [this] { return documentState_->editorStatus(); };
    hooks.showPanel = [this] { layoutModel_->showInBottomSlot(QuelboToolWindowID::bookmarks); };
    return hooks;
}

// Used for both the assistant's edits and the project-wide replace, each with its own copy. The
// two adopt hooks tell the window that a file was written on disk: the first loads the text as the
// file's new content, the second also tries to make it an undoable step in the open editor.
QuelboProjectWriteHooks QuelboWorkspaceModel::projectWriteHooks()
{
    QuelboProjectWriteHooks hooks;
    hooks.selectedFile = [this] { return editorTabs_->selectedFileURL(); };
    hooks.editorText = [this] { return editorBridge_->currentText(); };
    hooks.adoptWrittenText = [this](const QUrl &fileURL, const QString &text) {
        // The file's record takes the text whether or not the file is shown; the editor is
        // reloaded only if it shows this very file, so another open document is left alone.
        documentState_->documentDidLoad(text, fileURL);
        // The written text replaces the editor's as one step Undo takes back.
        const auto &selected = editorTabs_->selectedFileURL();
        if (selected && QuelboTextUtil::standardizedPath(*selected) == QuelboTextUtil::standardizedPath(fileURL))
            documentState_->reloadSelectedDocument();
    };
    hooks.adoptWrittenTextUndoably = [this](const QUrl &fileURL, const QString &text) {
        const auto &selected = editorTabs_->selectedFileURL();
        // A file that is not in the editor has no undo history to extend there, so updating its
        // record is enough. Both paths are standardized first, since the writer and the tabs may
        // spell the same file differently.
        if (!selected || QuelboTextUtil::standardizedPath(*selected) != QuelboTextUtil::standardizedPath(fileURL)) {
            documentState_->documentDidLoad(text, fileURL);
            return;
        }
        // The write is the saved text; the editor's change to it is then no edit.
        documentState_->adoptTextAsSaved(fileURL, text);
        // The editor answers later, when this window may be gone, hence the weak pointer. The
        // address and the text are captured by value because the references passed to the hook are
        // no longer valid by then.
        const QPointer<QuelboWorkspaceModel> self(this);
        QuelboFuture::then(editorBridge_->replaceContentUndoable(text), this,
                           [self, fileURL, text](const QuelboEditorResult<void> &replaced) {
            if (!self)
                return;
            if (!replaced) {
                // No editor to take it: the file is read again, without an undo step.
                self->documentState_->documentDidLoad(text, fileURL);
                self->editorBridge_->reloadDocumentFromDisk();
                return;
            }
            // Tells the record what the editor now holds. It is the same text that was adopted as
            // saved, so the two agree.
            self->documentState_->documentTextDidChange(text, fileURL);
        });
    };
    hooks.recordHistory = [this](const QUrl &fileURL, const QString &text, const QString &label) {
        // The error is reduced to false, so the writer learns that no history was kept but not
        // why. The continuation has no context object and may run on another thread; it reads
        // nothing but its argument.
        return localHistoryStore_->record(text, fileURL, projectURL_, label)
            .then([](const QuelboLocalHistoryStore::Result<void> &recorded) { return recorded.has_value(); });
    };
    hooks.refreshProjectTree = [this] { refreshProjectTree(); };
    return hooks;
}
