/*
 * Carries out the project actions of one session and keeps its overview window current. Requests
 * arrive through closures handed to the overview; the long-running ones check the controller's
 * snapshot and activity, mark the activity, and pass the work to the session's run, tool or
 * packages side. Their end comes back through changed signals connected in watchWindow, which
 * clear the mark and ask for a new snapshot. Snapshot and activity signals both lead to render.
 * The seen flags tell work that has not begun from work that has ended, so a flag is reset before
 * its work starts. Dialogs and alerts need the overview as their parent.
 */
#include "QuelboProjectStatusHost.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboWindowFrameFit.h"

#include "QuelboProjectOverviewView.h"
#include "QuelboProjectOverviewWindow.h"
#include "QuelboProjectSettingsState.h"
#include "QuelboProjectSettingsView.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/helper_setup/views/QuelboHelperOnboardingDialog.h"
#include "apps/quelbo/helper_setup/QuelboHelperOnboardingModel.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/status/QuelboProjectSnapshotFacts.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"
#include "apps/quelbo/project/status/QuelboRunConfigurationPresentation.h"
#include "apps/quelbo/project/status/QuelboToolchainFacts.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboProjectTaskAvailability.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPromise>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Activity = QuelboProjectStatusActivity;


} // namespace

// The launcher and download closures hold a reference to `surfaces`, not a copy, so the factories
// must live as long as the returned Desktop is in use.
QuelboProjectStatusHost::Desktop QuelboProjectStatusHost::standardDesktop(const QuelboWorkspaceSurfaceFactories &surfaces)
{
    Desktop desktop;
    desktop.openFolder = [](const QUrl &folder) { QDesktopServices::openUrl(folder); };
    // The hook is tested when the closure is called, not when it is made, so an empty hook turns
    // the request into a no-op.
    desktop.showLauncher = [&surfaces] {
        if (surfaces.showLauncher)
            surfaces.showLauncher();
    };
    desktop.startHelperInstallerDownload = [&surfaces] {
        if (surfaces.startHelperInstallerDownload)
            surfaces.startHelperInstallerDownload();
    };
    // Looks at the disk on each call, so an installation made while the window is open is noticed.
    // A missing path, a folder or a file without execute permission gives false.
    desktop.helperInstalled = [] {
        const QFileInfo program(QuelboHelperSocketTransport::defaultEndpoint().executablePath);
        return program.isFile() && program.isExecutable();
    };
    // Taken once, unlike the two hooks above, which are read through the reference at call time.
    // It may be null; presentHelperOnboarding checks it before use.
    desktop.helperUpdates = surfaces.helperUpdates;
    return desktop;
}

// Finds the host by searching the owner's children instead of keeping a registry, so a deleted
// host drops out of the lookup by itself.
QuelboProjectStatusHost &QuelboProjectStatusHost::ofProjectWindow(QWidget *projectWindow, QuelboWorkspaceSession &session)
{
    // `window()` climbs to the top-level widget, so a panel inside the window finds the same host
    // as the window itself. The cast gives both branches of the conditional one type.
    QObject *owner = projectWindow ? static_cast<QObject *>(projectWindow->window()) : &session;
    // The session is compared by address because one window can own hosts of different sessions.
    // The search stays on direct children, since the host is created directly under the owner.
    for (auto *host : owner->findChildren<QuelboProjectStatusHost *>(Qt::FindDirectChildrenOnly))
        if (&host->session_ == &session)
            return *host;
    // With the session as owner, its own child deletion removes the host. With a window as owner,
    // the connection below does it when the session goes first; if the window goes first, deleting
    // the host also drops that connection, so it is not deleted twice.
    auto *host = new QuelboProjectStatusHost(session, standardDesktop(QuelboWorkspaceSurfaceFactories::of(session)), owner);
    // The window's panels may keep the session a little longer, and the
    // window lets its session go before its children: the host never
    // outlives either.
    if (owner != &session)
        connect(&session, &QObject::destroyed, host, [host] { delete host; });
    return *host;
}

QuelboProjectStatusHost::QuelboProjectStatusHost(QuelboWorkspaceSession &session, Desktop desktop, QObject *parent)
    : QObject(parent)
    , session_(session)
    , project_(session.parts().project)
    , desktop_(std::move(desktop))
{
    // Must exist before the connections below, and before the handlers of watchWindow, which read
    // its activity. As a child of the host it is deleted with it.
    controller_ = new QuelboProjectStatusController(project_.projectStore(),
                                                    QuelboProjectStatusController::helperFetch(project_.helperClient()),
                                                    QuelboEmbeddedPython::projectStoreRuntime(), this);
    // Both signals end in a full redraw, so code that changes the snapshot or the activity through
    // the controller needs no render call of its own.
    connect(controller_, &QuelboProjectStatusController::snapshotChanged, this, &QuelboProjectStatusHost::render);
    connect(controller_, &QuelboProjectStatusController::activityChanged, this, &QuelboProjectStatusHost::render);
    watchWindow();
}

// These windows are parented to widgets, not to the host, so they have to be deleted by hand.
QuelboProjectStatusHost::~QuelboProjectStatusHost()
{
    // The settings dialog is a child of the overview and goes with it. Its QPointer is then null,
    // and the later delete of a null pointer does nothing.
    delete overview_.data();
    delete onboarding_.data();
    delete settings_.data();
}

// Builds closures that may be kept longer than the host: they test a QPointer first and do nothing
// once the host is gone.
QuelboProjectStatusCallbacks QuelboProjectStatusHost::callbacks()
{
    const QPointer<QuelboProjectStatusHost> self(this);
    // Wraps a member function without arguments in such a guarded closure. Operations that take an
    // argument or need a further check are written out below.
    const auto to = [self](void (QuelboProjectStatusHost::*operation)()) {
        return [self, operation] {
            if (self)
                (self.data()->*operation)();
        };
    };
    QuelboProjectStatusCallbacks c;
    c.openSettings = to(&QuelboProjectStatusHost::openProjectSettings);
    // The callback carries no window, so the existing overview's parent is used again. Without an
    // overview there is no parent to take, and the call does nothing.
    c.openOverview = [self] {
        if (self && self->overview_)
            self->openProjectOverview(self->overview_->parentWidget());
    };
    c.createVirtualEnvironment = to(&QuelboProjectStatusHost::createVirtualEnvironment);
    c.installProjectDependencies = to(&QuelboProjectStatusHost::installProjectDependencies);
    c.runProjectTask = [self](QuelboProjectTask task) {
        if (self)
            self->runProjectTask(task);
    };
    c.stopProjectTask = to(&QuelboProjectStatusHost::stopProjectTask);
    c.stopRunConfiguration = to(&QuelboProjectStatusHost::stopRunConfiguration);
    c.refreshStatus = to(&QuelboProjectStatusHost::refreshStatus);
    c.openProject = to(&QuelboProjectStatusHost::openProject);
    c.revealVirtualEnvironment = to(&QuelboProjectStatusHost::revealVirtualEnvironment);
    // Names no required version or capability, as this is a plain request for the Helper and not
    // one raised by a blocked action.
    c.openHelperDownload = [self] {
        if (self)
            self->presentHelperOnboarding(std::nullopt, std::nullopt);
    };
    return c;
}

// ---- Windows ----------------------------------------------------------------------------

void QuelboProjectStatusHost::openProjectOverview(QWidget *projectWindow)
{
    // A live overview is reused, and the window passed in is then not looked at. Once the old one
    // is destroyed, the QPointer is null and a new one is made.
    if (!overview_) {
        overview_ = new QuelboProjectOverviewWindow(callbacks(), projectWindow);
        // Sets the baseline for watchWindow, so that facts already true at this moment do not
        // count as a change.
        watched_ = watchedState();
        // It first appears over the middle of its project window, whole on its screen.
        QuelboWindowFrameFit::placeChildWindow(overview_, projectWindow);
    }
    // Filling the window before it is shown lets it appear with the content known so far; the
    // refresh at the end brings newer facts through the snapshot signal.
    render();
    overview_->show();
    overview_->raise();
    overview_->activateWindow();
    refreshStatus();
}

// Null until an overview has been made and again once it is destroyed, so callers have to test the
// result.
QWidget *QuelboProjectStatusHost::dialogParent() const { return overview_.data(); }

void QuelboProjectStatusHost::presentHelperOnboarding(const std::optional<QString> &requiredVersion,
                                                      const std::optional<QString> &requiredCapability)
{
    // The dialog deletes itself on closing, which clears the QPointer and opens this guard again.
    if (onboarding_)
        return;
    // This branch comes before the check of `helperUpdates`, so a Desktop without updates can
    // still serve requests made with no overview.
    QWidget *parent = dialogParent();
    if (!parent) {
        if (desktop_.startHelperInstallerDownload)
            desktop_.startHelperInstallerDownload();
        refreshStatus();
        return;
    }
    const auto &snapshot = controller_->snapshot();
    const std::optional<QString> root = project_.projectStore().projectRootURL();
    QuelboHelperOnboardingModel::Inputs inputs;
    // Before the first snapshot the Helper counts as not available and its version as unknown.
    inputs.helperAvailable = snapshot && snapshot->helperAvailable;
    inputs.helperVersion = snapshot ? snapshot->helperVersion : std::nullopt;
    if (root)
        inputs.projectURL = QUrl::fromLocalFile(*root);
    inputs.projectStore = &project_.projectStore();
    inputs.requiredVersion = requiredVersion;
    inputs.requiredCapability = requiredCapability;
    // Ends the program, because the services below dereference the pointer.
    if (!desktop_.helperUpdates)
        qFatal("A project status host was asked for the Helper set-up without the application's Helper updates.");
    QuelboHelperOnboardingModel::Services services =
        QuelboHelperOnboardingModel::defaultServices(project_.helperClient(), *desktop_.helperUpdates);
    // The closure keeps a plain pointer to the project's settings store, so that store must
    // outlive the dialog's services.
    QuelboSettingsStore *defaults = &project_.defaults();
    services.markInterpreterModeExplicit = [defaults] {
        defaults->setValue(QuelboProjectStore::interpreterModeExplicitDefaultsKey, true);
    };
    auto *dialog = new QuelboHelperOnboardingDialog(new QuelboHelperOnboardingModel(inputs, services), parent);
    // The title follows the project folder: with one it is a project set-up, without one it
    // concerns the Helper alone.
    dialog->setWindowTitle(root ? QStringLiteral("Project Setup") : QStringLiteral("Quelbo Helper"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    onboarding_ = dialog;
    const QPointer<QuelboProjectStatusHost> self(this);
    // However it closes, the status is read again once.
    connect(dialog, &QDialog::finished, this, [self] {
        if (self)
            self->refreshStatus();
    });
    // `open()` returns at once, so the outcome is handled through the finished signal and not
    // after this call.
    dialog->open();
}

// Opens the dialog at once when a snapshot is there; otherwise it asks for one, leaves a one-time
// connection behind and calls itself again when the snapshot arrives.
void QuelboProjectStatusHost::openProjectSettings()
{
    QWidget *parent = dialogParent();
    if (!parent)
        return;
    // Before the first snapshot the dialog opens once it is here: its folder
    // scan runs off the main thread, like every other.
    if (!controller_->snapshot()) {
        // Repeated requests during the wait share one connection; without the flag, each would
        // open a dialog of its own when the snapshot came.
        if (settingsWaitsForSnapshot_)
            return;
        settingsWaitsForSnapshot_ = true;
        const QPointer<QuelboProjectStatusHost> self(this);
        // The slot needs the handle that `connect` returns only after the slot has been built, so
        // the handle lives in shared storage that is filled in afterwards.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(controller_, &QuelboProjectStatusController::snapshotChanged, this, [self, connection] {
            // Cut before the dialog is opened, or each later snapshot would open Project Settings
            // again.
            disconnect(*connection);
            if (!self)
                return;
            // Cleared before the second call, so that a call which again finds no snapshot can
            // wait anew. That call also looks up the parent again and ends quietly if the overview
            // has gone.
            self->settingsWaitsForSnapshot_ = false;
            self->openProjectSettings();
        });
        // Requested after connecting, so that the answer cannot arrive before the slot is in
        // place.
        controller_->refreshStatus();
        return;
    }
    QuelboProjectStore &store = project_.projectStore();
    // A copy, so the dialog is built from one consistent state even if the controller takes a
    // newer snapshot meanwhile.
    const QuelboProjectSnapshot snapshot = *controller_->snapshot();
    const auto initial = QuelboProjectSettingsInitialState::make(store.project, snapshot,
                                                                 session_.services().packages().state().environmentFailure);

    auto *dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Project Settings"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumSize(QuelboExtent::broad, QuelboExtent::tallDialog);
    const QPointer<QuelboProjectStatusHost> self(this);
    const QPointer<QDialog> weakDialog(dialog);
    const QPointer<QuelboProjectSettingsModel> settingsModel(&session_.parts().projectSettingsModel);
    // The view's actions can be called after the dialog has deleted itself, hence the QPointer.
    const auto close = [weakDialog] {
        if (weakDialog)
            weakDialog->close();
    };

    using View = QuelboProjectSettingsView;
    View::Actions actions;
    // Closing first is fine for the running closure: a dialog that deletes itself on close is
    // deleted later from the event loop, so the captured values are still there for the rest of
    // the call.
    actions.openProject = [self, close] {
        close();
        if (!self)
            return;
        self->openProject();
    };
    actions.openHelperDownload = [self] {
        if (!self)
            return;
        if (self->desktop_.startHelperInstallerDownload)
            self->desktop_.startHelperInstallerDownload();
        self->refreshStatus();
    };
    // A fresh snapshot of the window, which the strip and the overview show
    // as well; the dialog reads its Helper facts from it.
    actions.refreshHelperStatus = [self]() -> QFuture<View::HelperStatus> {
        // Shared so that the slot can complete the promise after this function has returned its
        // future.
        auto promise = std::make_shared<QPromise<View::HelperStatus>>();
        promise->start();
        // With the host gone, the caller still gets a finished future, holding a default status,
        // instead of one that never completes.
        if (!self) {
            promise->addResult(View::HelperStatus{});
            promise->finish();
            return promise->future();
        }
        // The returned number marks the first snapshot that can answer this request; the slot
        // compares against it.
        const quint64 wanted = self->controller_->refreshStatus();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(self->controller_, &QuelboProjectStatusController::snapshotChanged, self.data(),
                              [self, wanted, promise, connection](const QuelboProjectSnapshot &s) {
                                  // Passes over answers to earlier requests. With `wanted` at 5, a
                                  // snapshot of generation 4 leaves the connection in place, while
                                  // 5 or 6 completes the promise.
                                  if (self->controller_->snapshotGeneration() < wanted)
                                      return;
                                  // A promise is finished once only, so the slot is removed before
                                  // the result is added.
                                  disconnect(*connection);
                                  View::HelperStatus status;
                                  status.available = s.helperAvailable;
                                  status.version = s.helperVersion;
                                  status.virtualEnvironmentPath = s.virtualEnvironmentPath;
                                  status.virtualEnvironmentExists = s.virtualEnvironmentExists;
                                  status.projectToolStatus = s.projectToolStatus;
                                  status.activePythonVersion = s.pythonVersion;
                                  status.activeInterpreterPath = s.interpreterPath;
                                  status.pythonRequirementStatus = s.pythonRequirementStatus;
                                  promise->addResult(status);
                                  promise->finish();
                              });
        return promise->future();
    };
    actions.installPyright = [settingsModel](QuelboInterpreterMode mode, const QString &path) -> QFuture<View::InstallOutcome> {
        // An empty QFuture counts as cancelled and carries no result, so the caller must not
        // expect an outcome from it.
        if (!settingsModel)
            return {};
        return QuelboFuture::then(settingsModel->loadProjectEnvironment(mode, path), settingsModel.data(),
                                  [](const QuelboProjectSettingsModel::Outcome &outcome) -> View::InstallOutcome {
                                      // The view takes plain text as its error, so only the
                                      // description of the model's error is passed on.
                                      if (!outcome)
                                          return std::unexpected(outcome.error().description);
                                      return *outcome;
                                  });
    };
    actions.save = [self, close](const QuelboProjectSettingsResult &result) -> std::expected<void, QString> {
        if (!self)
            return {};
        // The dialog closes only after a successful save. A refusal is returned while it is still
        // open, so the entries are kept and the view has the reason.
        const auto saved = self->saveProjectSettings(result);
        if (saved)
            close();
        return saved;
    };
    actions.cancel = close;

    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    auto *view = new View(initial, QuelboProjectSettingsSection::interpreter, snapshot.projectAccessStatus, std::move(actions), dialog);
    column->addWidget(view);
    // Takes the view's preferred size, limited in each direction by the parent window but never
    // limited below the dialog's minimum. Say the minimum is 600 by 500, the parent 800 by 400 and
    // the hint 900 by 700: the limit becomes 800 by 500, and so does the dialog.
    dialog->resize(view->sizeHint().boundedTo(parent->window()->size().expandedTo(dialog->minimumSize())));
    settings_ = dialog;
    dialog->open();
}

std::expected<void, QString> QuelboProjectStatusHost::saveProjectSettings(const QuelboProjectSettingsResult &result)
{
    // The window's own save: one write, the toolbar switched to the saved
    // configuration, the Helper's view of the project read again.
    const auto saved = session_.parts().projectSettingsModel.applyProjectSettings(result);
    // A refused write returns before the package and status refresh, as there is nothing new to
    // read.
    if (!saved)
        return saved;
    // The window's own environment follows a changed interpreter.
    session_.execution().refreshPackages();
    refreshStatus();
    return {};
}

// ---- Rendering and watching ----------------------------------------------------------------

QuelboProjectOverviewValue QuelboProjectStatusHost::overviewValue()
{
    // The whole value is built anew for each redraw, so the overview needs no partial updates. The
    // closures are guarded in the same way as those of `callbacks()`.
    const QuelboProjectStatusCallbacks c = callbacks();
    const QPointer<QuelboProjectStatusHost> self(this);
    QuelboProjectOverviewValue value;
    value.snapshot = controller_->snapshot();
    value.activity = controller_->activity();
    value.needs = session_.execution().projectNeedCheck();
    value.onOpenSettings = c.openSettings;
    value.onRunConfiguration = [self] {
        if (self)
            self->runSelectedRunConfiguration();
    };
    value.onStopRunConfiguration = c.stopRunConfiguration;
    value.onCreateVirtualEnvironment = c.createVirtualEnvironment;
    value.onInstallProjectDependencies = c.installProjectDependencies;
    value.onRunProjectTask = c.runProjectTask;
    value.onStopProjectTask = c.stopProjectTask;
    value.onRefreshStatus = c.refreshStatus;
    value.onOpenProject = c.openProject;
    value.onRevealVirtualEnvironment = c.revealVirtualEnvironment;
    value.onOpenHelperDownload = c.openHelperDownload;
    value.helperStart = helperStart_;
    // Set after the copy above, which would otherwise overwrite it. The answer goes into the value
    // only; `helperStart_` does not carry it. A Desktop without the check counts as not installed.
    value.helperStart.installed = desktop_.helperInstalled && desktop_.helperInstalled();
    value.onStartHelper = [self] {
        if (self)
            self->startHelper();
    };
    value.onOpenDiagnostic = [self](const QuelboProjectDiagnostic &diagnostic) {
        if (self)
            self->openDiagnostic(diagnostic);
    };
    return value;
}

// Cheap to call from anywhere: without an overview no value is built.
void QuelboProjectStatusHost::render()
{
    if (overview_)
        overview_->setContent(overviewValue());
}

// Works on a copy and hands it back in one call, so fields that belong together, such as running
// and stopping, change in one step and are not drawn half updated.
void QuelboProjectStatusHost::changeActivity(const std::function<void(Activity &)> &change)
{
    Activity activity = controller_->activity();
    change(activity);
    controller_->setActivity(activity);
}

// The mark is cleared first, so the buttons follow the end of the work at once and do not wait for
// the new snapshot.
void QuelboProjectStatusHost::finishAndRefresh(const std::function<void(Activity &)> &clear)
{
    changeActivity(clear);
    refreshStatus();
}

void QuelboProjectStatusHost::refreshStatus() { controller_->refreshStatus(); }

// Records and announces the message before looking for a parent, so a refusal is still available
// through the signal and `lastErrorMessage()` when no overview exists to show it on.
void QuelboProjectStatusHost::showError(const QString &message)
{
    lastError_ = message;
    Q_EMIT errorShown(message);
    QWidget *parent = dialogParent();
    if (!parent)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Project Environment"), QStringLiteral("Project Environment"),
                                QMessageBox::Ok, parent);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Does not block: callers carry on, or return, while the alert is still on screen.
    box->open();
}

// Reduces the watched facts to one string, so that a change is found by a single comparison. A
// fact left out here does not cause a refresh through the watch.
QString QuelboProjectStatusHost::watchedState() const
{
    QuelboWorkspaceModel &model = session_.model();
    const QuelboProject &project = project_.projectStore().project;
    const auto environment = QuelboWorkspaceOperations::environment(session_);
    // Absent values are added as empty strings, so each fact keeps its place. The time of the last
    // task result includes milliseconds, which tells apart two results from the same second.
    QStringList facts;
    facts << (model.helper().helperAvailable ? QStringLiteral("on") : QStringLiteral("off"))
          << model.helper().helperVersion.value_or(QString()) << environment.status
          << (environment.preparing ? QStringLiteral("preparing") : QString())
          << project_.projectStore().projectRootURL().value_or(QString()) << QString::number(int(project.interpreterMode))
          << project.customInterpreterPath.value_or(QString()) << project.lastRunConfigurationID.value_or(QString())
          << (project.languageServerEnabled ? QStringLiteral("lsp") : QString())
          << (project.lastTaskResult ? project.lastTaskResult->finishedAt.toString(Qt::ISODateWithMs) : QString());
    // The separator keeps neighbouring facts apart. Without it, status "x" with an empty folder
    // would read the same as an empty status with folder "x".
    return facts.join(QChar(0x1f));
}

void QuelboProjectStatusHost::watchWindow()
{
    QuelboWorkspaceModel &model = session_.model();
    const auto check = [this] {
        // With no overview open nothing is compared; openProjectOverview asks for a refresh
        // whenever it is called, which covers changes made in between.
        if (!overview_ || watchPending_)
            return;
        watchPending_ = true;
        // Changes come in bursts: one look once they have settled.
        QTimer::singleShot(0, this, [this] {
            // Reset before the comparison, so a change reported from here on can schedule another
            // look.
            watchPending_ = false;
            const QString now = watchedState();
            if (!overview_ || now == watched_)
                return;
            // Stored before the refresh, so that signals raised by it are compared with the new
            // state and do not start the same refresh again.
            watched_ = now;
            refreshStatus();
        });
    };
    // Three sources share one check and one pending timer, so a save that touches all of them
    // leads to a single comparison.
    connect(&session_.parts().helperStatus, &QuelboHelperStatusModel::changed, this, check);
    connect(&project_.projectStore(), &QuelboProjectStore::changed, this, check);
    connect(&session_.services().packages(), &QuelboPackagesController::changed, this, check);
    connect(&session_.services().packages(), &QuelboPackagesController::changed, this,
            &QuelboProjectStatusHost::followEnvironmentOperation);

    // The run and the task this host started end when the window's run side says so.
    connect(&model.runModel(), &QuelboRunModel::changed, this, [this] {
        // Runs that this host has not marked, such as one started from the window's toolbar, are
        // left alone.
        if (!controller_->activity().isRunningRunConfiguration)
            return;
        if (session_.model().run().isRunning) {
            runSeen_ = true;
            return;
        }
        // A change can arrive before the run is under way, for instance while the file is still
        // being saved. `isRunning` is false then as well, and only `runSeen_` keeps that from
        // being taken for the end.
        if (runSeen_)
            finishAndRefresh([](Activity &a) {
                a.isRunningRunConfiguration = false;
                a.isStoppingRunConfiguration = false;
            });
    });
    connect(&model.toolResults(), &QuelboToolResultsModel::changed, this, [this, check] {
        if (!controller_->activity().runningProjectTask)
            return;
        if (session_.model().toolResults().state().runningProjectTask) {
            taskSeen_ = true;
            return;
        }
        // The same distinction as for runs: a change in the results before the task is seen
        // running does not end it.
        if (taskSeen_)
            finishAndRefresh([](Activity &a) {
                a.runningProjectTask.reset();
                a.isStoppingProjectTask = false;
            });
        // The time of the last task result is one of the compared facts, so the end of a task may
        // call for a look at them as well.
        check();
    });
}

// ---- Actions ---------------------------------------------------------------------------

void QuelboProjectStatusHost::createVirtualEnvironment()
{
    // Creating and installing exclude each other, since both change the same project environment.
    if (controller_->activity().isCreatingVirtualEnvironment || controller_->activity().isInstallingProjectDependencies)
        return;
    if (!project_.projectStore().projectRootURL())
        return;
    const auto &snapshot = controller_->snapshot();
    // A snapshot that has not arrived is treated like a missing Helper here, whereas
    // installProjectDependencies reports that the status is still loading.
    if (!snapshot || !snapshot->helperAvailable) {
        presentHelperOnboarding(std::nullopt, QStringLiteral("Project environments"));
        return;
    }
    // The window's own path: the folder is trusted first (the question is
    // asked when it is not), and one environment operation runs at a time.
    startEnvironmentOperation([](Activity &a) { a.isCreatingVirtualEnvironment = true; },
                              [](QuelboPackagesController &packages) { packages.prepareProjectEnvironment(); });
}

// The checks run from the most basic condition to the most specific, so the user is told about the
// first thing to put right: folder, snapshot, Helper, then the project's own readiness.
void QuelboProjectStatusHost::installProjectDependencies()
{
    if (controller_->activity().isCreatingVirtualEnvironment || controller_->activity().isInstallingProjectDependencies)
        return;
    QuelboProjectStore &store = project_.projectStore();
    const std::optional<QString> root = store.projectRootURL();
    if (!root) {
        showError(QStringLiteral("No project folder is selected."));
        return;
    }
    const auto &snapshot = controller_->snapshot();
    if (!snapshot) {
        showError(QStringLiteral("Project status is still loading."));
        return;
    }
    if (!snapshot->helperAvailable) {
        presentHelperOnboarding(std::nullopt, QStringLiteral("Project dependency installation"));
        return;
    }
    // Picks the message by cause. No display name means no dependency file was found. With one, a
    // mode other than embedded shows the snapshot's interpreter warning or a general text, and
    // embedded mode asks for another interpreter: a project with requirements.txt in embedded mode
    // gets that last message.
    if (!snapshot->canInstallProjectDependencies) {
        if (!snapshot->dependencyInstallDisplayName)
            showError(QStringLiteral("Add pyproject.toml, setup.py, setup.cfg, or requirements.txt before installing project dependencies."));
        else if (snapshot->interpreterMode != QuelboInterpreterMode::embedded)
            showError(snapshot->interpreterWarning.value_or(
                QStringLiteral("The selected project interpreter is not ready to install dependencies.")));
        else
            showError(QStringLiteral("Select Project .venv or Custom interpreter before installing project dependencies."));
        return;
    }
    startEnvironmentOperation([](Activity &a) { a.isInstallingProjectDependencies = true; },
                              [](QuelboPackagesController &packages) { packages.installProjectDependencies(); });
}

void QuelboProjectStatusHost::startEnvironmentOperation(const std::function<void(QuelboProjectStatusActivity &)> &mark,
                                                        const std::function<void(QuelboPackagesController &)> &start)
{
    QuelboPackagesController &packages = session_.services().packages();
    // Asks the packages controller and not this host's activity, so an operation begun elsewhere
    // in the window is respected too.
    if (packages.environmentPreparing()) {
        showError(QStringLiteral("Another change to the project environment is under way. Try again when it has finished."));
        return;
    }
    // Marked before the start, because the controller may report a change during the call and
    // followEnvironmentOperation ignores reports while nothing is marked.
    changeActivity(mark);
    environmentOperationSeen_ = false;
    start(packages);
    // Called once by hand for the case where the start changed nothing and no signal follows; the
    // mark would otherwise stay for good.
    followEnvironmentOperation();
}

// Runs on each change of the packages controller and sorts it into three cases: under way, waiting
// for the trust answer, or over. For an untrusted folder it first waits; a yes leads to preparing
// and then to the end, while a no goes straight to the end without having been seen.
void QuelboProjectStatusHost::followEnvironmentOperation()
{
    const Activity activity = controller_->activity();
    if (!activity.isCreatingVirtualEnvironment && !activity.isInstallingProjectDependencies)
        return;
    const QuelboPackagesController &packages = session_.services().packages();
    if (packages.environmentPreparing()) {
        environmentOperationSeen_ = true;
        return;
    }
    // Still waiting on the trust question.
    if (!environmentOperationSeen_ && packages.state().folderTrustAsked)
        return;
    // Kept before the flag is reset. A failure is shown only for an operation that was seen under
    // way, so one left from earlier is not reported again for an operation that never began.
    const bool ran = environmentOperationSeen_;
    environmentOperationSeen_ = false;
    finishAndRefresh([](Activity &a) {
        a.isCreatingVirtualEnvironment = false;
        a.isInstallingProjectDependencies = false;
    });
    // The reason where the user pressed, as well as in the window.
    if (ran && packages.state().environmentFailure)
        showError(*packages.state().environmentFailure);
}

void QuelboProjectStatusHost::runSelectedRunConfiguration()
{
    const Activity activity = controller_->activity();
    if (activity.isRunningRunConfiguration)
        return;
    const auto &snapshot = controller_->snapshot();
    if (!snapshot) {
        showError(QStringLiteral("Project status is still loading."));
        return;
    }
    const QuelboProjectStore &store = project_.projectStore();
    // Embedded mode can run a script without the Helper, but a configuration that names a module
    // needs it in embedded mode as well.
    const bool needsHelper = store.project.interpreterMode != QuelboInterpreterMode::embedded
                             || (snapshot->selectedRunConfiguration && snapshot->selectedRunConfiguration->moduleName);
    if (!snapshot->helperAvailable && needsHelper) {
        presentHelperOnboarding(std::nullopt, QStringLiteral("Project run configurations"));
        return;
    }
    // Uses the activity copied at the top, before this run is marked, so the run cannot be found
    // blocked by itself.
    if (const auto blocker = QuelboProjectRunBlockers::runConfigurationBlocker(*snapshot, activity.blockerActivity())) {
        showError(*blocker);
        return;
    }
    // Marked ahead of the start, since the run model's handler ignores changes while no run is
    // marked.
    changeActivity([](Activity &a) {
        a.isRunningRunConfiguration = true;
        a.isStoppingRunConfiguration = false;
    });
    // Still true from the previous run, it would let the first change that finds nothing running
    // end the new one.
    runSeen_ = false;
    // The configuration the strip and the overview describe, even while the
    // window's toolbar is set to run the current file.
    const bool started = session_.execution().runSelectedConfiguration();
    // Three outcomes follow: already running, accepted but waiting for a save, or refused. Only
    // the last clears the mark here; the other two leave that to the run model's handler.
    if (session_.model().run().isRunning) {
        runSeen_ = true;
        return;
    }
    // It starts once the open file is saved: Running and Stop stay.
    if (started)
        return;
    // The window's run side refused it and said why in its own place.
    finishAndRefresh([](Activity &a) {
        a.isRunningRunConfiguration = false;
        a.isStoppingRunConfiguration = false;
    });
}

void QuelboProjectStatusHost::stopRunConfiguration()
{
    const Activity activity = controller_->activity();
    // Lets a single stop request through per run; further presses do nothing until the run has
    // ended.
    if (!activity.isRunningRunConfiguration || activity.isStoppingRunConfiguration)
        return;
    // Set before the request, because the run may end during that call and clear both values. Set
    // afterwards, the stopping mark would stay on with no run left to clear it.
    changeActivity([](Activity &a) { a.isStoppingRunConfiguration = true; });
    // The run's own end clears both values.
    session_.execution().stopRun();
}

void QuelboProjectStatusHost::runProjectTask(QuelboProjectTask task)
{
    const Activity activity = controller_->activity();
    if (activity.runningProjectTask)
        return;
    const auto &snapshot = controller_->snapshot();
    if (!snapshot) {
        showError(QStringLiteral("Project status is still loading."));
        return;
    }
    // The rule the buttons and menus are enabled by, so a refusal here
    // reads as the disabled button beside it does.
    const QuelboProjectTaskAvailability::Inputs availability{snapshot, activity, QuelboToolchainFacts::application(),
                                                             session_.execution().projectNeedCheck()};
    // The refusal is worked out from the activity as it was before the task is marked, so the task
    // does not stand in its own way.
    if (const auto refusal = QuelboProjectTaskAvailability::refusal(task, availability)) {
        showError(*refusal);
        return;
    }
    changeActivity([task](Activity &a) {
        a.runningProjectTask = task;
        a.isStoppingProjectTask = false;
    });
    taskSeen_ = false;
    // Through the window's run side: its output and result land in the results dock.
    session_.tools().runProjectTask(task);
    // Unlike a run configuration, a task has no waiting state. If it is not the running task right
    // after the call, it was refused or is already over, and the mark is cleared below.
    if (session_.model().toolResults().state().runningProjectTask == task) {
        taskSeen_ = true;
        return;
    }
    finishAndRefresh([](Activity &a) {
        a.runningProjectTask.reset();
        a.isStoppingProjectTask = false;
    });
}

void QuelboProjectStatusHost::stopProjectTask()
{
    const Activity activity = controller_->activity();
    if (!activity.runningProjectTask || activity.isStoppingProjectTask)
        return;
    // Blocks a second request while the first is on its way to the Helper.
    changeActivity([](Activity &a) { a.isStoppingProjectTask = true; });
    QuelboHelperClient &client = project_.helperClient();
    const QPointer<QuelboProjectStatusHost> self(this);
    // The request is asynchronous and captures the client by reference, so the client must stay
    // alive until it completes. The host is the context of the reply, and the QPointer guards it
    // as well.
    QuelboFuture::then(client.async([&client] { return client.runs().stopActiveRun(); }), this, [self](bool stopped) {
        // The task's own end clears the rest; a stop the Helper did not make
        // lets the user ask again.
        if (self && !stopped)
            self->changeActivity([](Activity &a) { a.isStoppingProjectTask = false; });
    });
}

void QuelboProjectStatusHost::startHelper()
{
    if (helperStart_.starting)
        return;
    const bool installed = desktop_.helperInstalled && desktop_.helperInstalled();
    // A failed start leads to the set-up dialog on the next press, and the failure is cleared at
    // the same time. So the first press may fail, the second opens the set-up, and the third tries
    // to start the Helper again.
    if (!installed || helperStart_.failure) {
        helperStart_.failure.reset();
        presentHelperOnboarding(std::nullopt, QStringLiteral("Project environments"));
        render();
        return;
    }
    // Drops the outcome of an earlier attempt, so that an old success is not shown beside the new
    // start.
    helperStart_ = {};
    helperStart_.starting = true;
    render();
    // The window's own check: asking an installed Helper for its status
    // starts it, and the window follows what it answers.
    session_.parts().helperStatus.refreshDependentState();
    // Only a snapshot at least this new can tell how the start went; one requested earlier may
    // still describe the Helper as it was before.
    const quint64 wanted = controller_->refreshStatus();
    const QPointer<QuelboProjectStatusHost> self(this);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(controller_, &QuelboProjectStatusController::snapshotChanged, this,
                          [self, wanted, connection](const QuelboProjectSnapshot &snapshot) {
                              if (!self || self->controller_->snapshotGeneration() < wanted)
                                  return;
                              disconnect(*connection);
                              // Reset on success and failure alike, because the guard at the top
                              // turns down presses for as long as it is set.
                              self->helperStart_.starting = false;
                              self->helperStart_.started = snapshot.helperAvailable;
                              if (!snapshot.helperAvailable)
                                  self->helperStart_.failure =
                                      QStringLiteral("Quelbo Helper did not start. Set it up again to repair it, then the project uses its .venv.");
                              self->render();
                          });
}

// The refresh does not wait for a choice in the launcher; it reads the project as it stands when
// the call returns.
void QuelboProjectStatusHost::openProject()
{
    if (desktop_.showLauncher)
        desktop_.showLauncher();
    refreshStatus();
}

void QuelboProjectStatusHost::revealVirtualEnvironment()
{
    const auto &snapshot = controller_->snapshot();
    // For an environment at /work/app/.venv the folder /work/app is opened. Without a snapshot, a
    // known path or a folder opener, nothing happens.
    if (!snapshot || !snapshot->virtualEnvironmentPath || !desktop_.openFolder)
        return;
    // File managers share no way to select an item: the folder holding it opens.
    desktop_.openFolder(QUrl::fromLocalFile(QFileInfo(*snapshot->virtualEnvironmentPath).absolutePath()));
}

// Resolves a relative path against the project folder: with the root /work/app, src/a.py becomes
// /work/app/src/a.py. Absolute paths pass unchanged, and without a root a relative path stays as
// it is.
void QuelboProjectStatusHost::openDiagnostic(const QuelboProjectDiagnostic &diagnostic)
{
    QString path = diagnostic.filePath;
    if (QFileInfo(path).isRelative())
        if (const auto root = project_.projectStore().projectRootURL())
            path = *root + u'/' + path;
    session_.parts().editorTabs.openFileSelecting(QUrl::fromLocalFile(path), diagnostic.line, diagnostic.column, 0);
}
