#include "QuelboWorkspaceModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboAssistantChatModel.h"
#include "QuelboProjectContainment.h"
#include "QuelboProjectFileOperations.h"
#include "QuelboProjectTree.h"
#include "QuelboSavedFileAnalysis.h"
#include "QuelboDebugSessionModel.h"
#include "QuelboWorkspaceEnvironmentOperations.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboGitRepositoryFiles.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspaceWindowStateStore.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrent>

QuelboWorkspaceModel::QuelboWorkspaceModel(const QUrl &projectURL, Services services, QObject *parent)
    : QObject(parent), services_(std::move(services))
{
    // 1. Owned objects and plain initial values, nothing announced yet.
    defaults_ = services_.defaults ? services_.defaults : &QuelboSettingsStore::standard();
    helperClient_ = services_.helperClient ? services_.helperClient : &QuelboHelperClient::shared();
    editorBridge_ = std::make_unique<QuelboActiveEditor>();
    // New bytes on disk (a revert, another program's save, a git operation)
    // are checked like a save's, so the problems shown are those of the text shown.
    connect(editorBridge_.get(), &QuelboActiveEditor::reloadingFromDisk, this, [this] {
        if (const auto &selected = documents().selectedFileURL)
            savedFileAnalysis_->schedule(*selected);
    });
    debugger_ = services_.makeDebugger ? services_.makeDebugger() : std::make_unique<QuelboDebugSessionModel>();
    localHistoryStore_ = std::make_unique<QuelboLocalHistoryStore>(services_.localHistoryRoot);
    terminalsModel_ = std::make_unique<QuelboTerminalsModel>(*helperClient_, services_.terminalSessions);
    // A stopped session leaves no place where the debugger stands.
    connect(terminalsModel_.get(), &QuelboTerminalsModel::sessionStopped, this, [this] {
        if (run().debugLocation)
            runModel_.setDebugLocation(std::nullopt);
    });
    projectTree_ = std::make_unique<QuelboProjectTree>();
    connect(projectTree_.get(), &QuelboProjectTree::rootsChanged, this, [this] {
        Q_EMIT rootsChanged();
        Q_EMIT changed();
    });
    connect(projectTree_.get(), &QuelboProjectTree::searchTextChanged, this, &QuelboWorkspaceModel::changed);

    // 2. The folder, standardized.
    projectURL_ = QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(projectURL));
    bookmarksModel_ = std::make_unique<QuelboBookmarksModel>(projectURL_, *defaults_, *debugger_);

    // 3-4. The window's own project store and the run mode it implies.
    projectStore_ = std::make_unique<QuelboProjectStore>(projectURL_.toLocalFile(), false);
    editorActions_ = std::make_unique<QuelboEditorActionsModel>(projectURL_, *editorBridge_, *projectStore_, toolResults_,
                                                                editorActionsHooks());
    savedFileAnalysis_ = std::make_unique<QuelboSavedFileAnalysis>(projectURL_, *projectStore_, *helperClient_,
                                                                   helperStatus_, toolResults_);
    projectSettingsModel_ = std::make_unique<QuelboProjectSettingsModel>(
        projectURL_, QuelboProjectSettingsModel::Parts{*projectStore_, *defaults_, *helperClient_, helperStatus_, runModel_},
        projectSettingsHooks());

    // 5. The per-project window state; from here on changes are announced.
    workspaceState_ = std::make_unique<QuelboWorkspaceWindowStateStore>(projectURL_, *defaults_);

    // 6-11.
    projectStore_->setActiveProject(projectURL_.toLocalFile());
    navigationModel_ = std::make_unique<QuelboNavigationModel>(projectURL_, *workspaceState_, navigationHooks());
    documentsModel_ = std::make_unique<QuelboDocumentsModel>(
        projectURL_, QuelboDocumentsModel::Parts{*editorBridge_, *localHistoryStore_, *navigationModel_, gitModel_, toolResults_},
        documentsHooks());
    connect(documentsModel_.get(), &QuelboDocumentsModel::changed, this, &QuelboWorkspaceModel::changed);
    savedFileAnalysis_->applyLastResult();
    layoutModel_ = std::make_unique<QuelboLayoutModel>(*workspaceState_, id_, layoutHooks());

    // 12-14.
    refreshProjectTree();
    bookmarksModel_->restore();
    documentsModel_->openDefaultFile();

    // 15. The debugger's callbacks hold the model weakly.
    const QPointer<QuelboWorkspaceModel> self(this);
    debugger_->onLocationChange = [self](const std::optional<QuelboDebugLocation> &location) {
        if (self)
            self->debuggerLocationDidChange(location);
    };
    debugger_->onSessionEnd = [self](const std::optional<QString> &message) {
        if (self)
            self->debuggerSessionDidEnd(message);
    };
    // The window's debug controls follow the debugger's state.
    connect(debugger_.get(), &QuelboDebugSessionModel::stateChanged, this, &QuelboWorkspaceModel::changed);

    // 16-19.
    helperStatus_.invalidateStatus();
    QTimer::singleShot(0, this, [this] { refreshHelperDependentState(); });
    // The connection tells at once when the Helper exits or crashes, and when
    // it is reached again; the observer lives no longer than the model.
    helperConnectionObserver_ = helperClient_->transport().addConnectionObserver([this](bool connected) {
        QMetaObject::invokeMethod(this, [this, connected] { helperConnectionChanged(connected); }, Qt::QueuedConnection);
    });
    refreshGitStatus();
    if (layout().resultsSurface == QuelboResultsSurface::terminal || layout().resultsSurface == QuelboResultsSurface::console)
        terminalsModel_->startSession(*layout().resultsSurface);
}

QuelboWorkspaceModel::~QuelboWorkspaceModel()
{
    helperClient_->transport().removeConnectionObserver(helperConnectionObserver_);
}

QuelboAssistantChatModel &QuelboWorkspaceModel::assistantModel()
{
    if (!assistantModel_)
        assistantModel_ = std::make_unique<QuelboAssistantChatModel>();
    return *assistantModel_;
}

QuelboEditorActionsModel::Hooks QuelboWorkspaceModel::editorActionsHooks()
{
    QuelboEditorActionsModel::Hooks hooks;
    hooks.selectedFile = [this] { return documents().selectedFileURL; };
    hooks.caret = [this] { return editor().editorStatus; };
    hooks.openFile = [this](const QUrl &fileURL, qint64 line) { documentsModel_->openFile(fileURL, line); };
    hooks.showError = [this](const QString &message) { setErrorMessage(message); };
    return hooks;
}

// ---- Small setters ------------------------------------------------------------

void QuelboWorkspaceModel::setErrorMessage(const std::optional<QString> &message)
{
    errorMessage_ = message;
    Q_EMIT changed();
}


QString QuelboWorkspaceModel::relativePath(const QUrl &fileURL) const
{
    return QuelboProjectContainment::shownRelativePath(fileURL, projectURL_);
}


// ---- Lifecycle ----------------------------------------------------------------

void QuelboWorkspaceModel::teardown()
{
    terminalsModel_->stopSessions();
}

// ---- Helper ---------------------------------------------------------------------

void QuelboWorkspaceModel::refreshHelperDependentState()
{
    QuelboHelperClient *client = helperClient_;
    QuelboFuture::then(helperClient_->async([client] { return client->status(); }),
        this, [this](const std::optional<QuelboHelperClient::HelperStatus> &status) {
            helperStatus_.reportStatus(status && status->isConnected(), status ? status->version : std::nullopt);
            if (!helper().helperAvailable) {
                helperStatus_.setProjectNeedSnapshot(
                    projectStore_->snapshot(status, std::nullopt, QuelboEmbeddedPython::projectStoreRuntime()));
                terminalsModel_->stopSessions();
                return;
            }
            if (layout().resultsSurface == QuelboResultsSurface::terminal
                || layout().resultsSurface == QuelboResultsSurface::console)
                terminalsModel_->startSession(*layout().resultsSurface);
            else if (layout().resultsSurface == QuelboResultsSurface::services && services_.environment)
                services_.environment->refreshDocker();
            if (services_.environment) {
                QTimer::singleShot(0, this, [this] {
                    if (services_.environment)
                        services_.environment->refreshPackages();
                });
                if (QFileInfo::exists(projectURL_.toLocalFile() + QStringLiteral("/.git")))
                    services_.environment->refreshGitBranches();
            }
        });
}

void QuelboWorkspaceModel::helperConnectionChanged(bool connected)
{
    if (!connected) {
        if (!helper().helperAvailable)
            return;
        // Nothing is asked of the Helper here: a request would start it again
        // on demand. Its terminal sessions end with it; their read loops say so.
        helperStatus_.connectionLost();
        helperStatus_.setProjectNeedSnapshot(
            projectStore_->snapshot(std::nullopt, std::nullopt, QuelboEmbeddedPython::projectStoreRuntime()));
        return;
    }
    // Reached again (started on demand or by hand): the full check, as at
    // opening. Before the first check has answered, that check is under way.
    if (helper().helperStatusChecked && !helper().helperAvailable)
        refreshHelperDependentState();
}

bool QuelboWorkspaceModel::helperSupportsBranchOperations() const
{
    if (!helper().helperAvailable || !helper().helperVersion)
        return false;
    // Runs of digits compare as numbers: 0.10.0 is after 0.5.0.
    return quelboCompareNumericStrings(*helper().helperVersion, QStringLiteral("0.5.0")) >= 0;
}

void QuelboWorkspaceModel::debuggerLocationDidChange(const std::optional<QuelboDebugLocation> &location)
{
    runModel_.setDebugLocation(location);
    if (location)
        documentsModel_->openFile(location->url, location->line);
}

void QuelboWorkspaceModel::debuggerSessionDidEnd(const std::optional<QString> &message)
{
    terminalsModel_->endVisualDebugSession(message);
}

// ---- Git ------------------------------------------------------------------------

void QuelboWorkspaceModel::refreshGitStatus()
{
    // Requests during a load collapse into one further load.
    const auto generation = gitModel_.beginStatusRefresh();
    if (!generation)
        return;
    readGitHeadInfo();
    QTimer::singleShot(0, this, [this, generation = *generation] {
        const QPointer<QuelboWorkspaceModel> self(this);
        auto finished = [self, generation] {
            if (self)
                self->finishGitStatusRefresh(generation);
        };
        if (services_.environment) {
            services_.environment->reloadGitStatus(generation, finished);
            return;
        }
        if (!QFileInfo::exists(projectURL_.toLocalFile() + QStringLiteral("/.git")))
            gitModel_.showNotARepository();
        finished();
    });
}

void QuelboWorkspaceModel::finishGitStatusRefresh(qint64 generation)
{
    if (gitModel_.finishStatusRefresh(generation))
        refreshGitStatus();
}

void QuelboWorkspaceModel::readGitHeadInfo()
{
    const QString folder = projectURL_.toLocalFile();
    gitModel_.setHead(QuelboGitRepositoryFiles::headBranch(folder), QuelboGitRepositoryFiles::originRemoteURL(folder));
}
