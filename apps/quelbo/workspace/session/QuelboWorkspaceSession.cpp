/*
 * Builds the state of one project window and takes it down again. The constructor makes the
 * workspace model first, then the run controller over it, then the services controller, which is
 * given callbacks into both. The assistant chat joins them at its first request. The registry
 * links the windows: it supplies shared workers, lets one window refresh the container state of
 * others and tells which window re-reads its tree when the application comes forward. teardown()
 * leaves the registry before it tears the model down.
 */
#include "QuelboWorkspaceSession.h"

#include "QuelboWorkspaceRegistry.h"

#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboEditorActionsModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"
#include "libs/utilities/QuelboFuture.h"

#include <QPointer>

#include <QGuiApplication>

namespace {

// The windows listed in one registry share its workers; a window given no
// runtime has the application's embedded one.
QuelboWorkspaceServices withSessionDefaults(QuelboWorkspaceServices services, QuelboWorkspaceRegistry &registry,
                                            QuelboWorkspaceRuntime &runtime)
{
    // Each default fills only an empty place, so a worker or runtime the caller named is kept.
    if (!services.runtime)
        services.runtime = &runtime;
    if (!services.localHistoryWorker)
        services.localHistoryWorker = &registry.localHistoryWorker();
    if (!services.projectTreeWorkers)
        services.projectTreeWorkers = &registry.projectTreeWorkers();
    return services;
}

// What the packages controller is given of its window: the run side shares
// its package refresh and hears the folder-trust answers through it.
QuelboPackagesWindow packagesWindow(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, QuelboRunController &execution)
{
    // The callbacks hold references, not owners, so they may run only while the model and the run
    // controller live.
    return {parts.project,
            parts.helperStatus,
            [&model](const QString &message) { model.setErrorMessage(message); },
            [&actions = parts.editorActions](const QString &status) { actions.setStatus(status); },
            [&run = parts.runModel](const QString &message) { run.showMessage(message); },
            [&execution](std::function<void()> ask) { execution.console().setTrustQuestion(std::move(ask)); },
            [&settings = parts.projectSettingsModel](QuelboProjectSettingsModel::TrustQuestion ask) { settings.setTrustQuestion(std::move(ask)); },
            [&execution] { execution.console().folderWasTrusted(); },
            [&execution] { execution.console().folderTrustRefused(); },
            [&execution] { return execution.refreshPackageEnvironment(); }};
}

} // namespace

// registry_ and runtime_ are declared ahead of model_, so both are ready when its initialiser uses
// them; declared below it, they would be used before they are constructed. Each std::move empties
// a different member of `services`, so the body still finds the others whole.
QuelboWorkspaceSession::QuelboWorkspaceSession(const QUrl &projectURL, Services services)
    : registry_(services.registry ? services.registry : &QuelboWorkspaceRegistry::shared())
    , model_(std::make_unique<QuelboWorkspaceModel>(projectURL, withSessionDefaults(std::move(services.model), *registry_, runtime_)))
    , parts_(model_->parts(partsKey()))
{
    // Both sides attach before the model's first Git and package refreshes
    // run; the services side shares the run side's environment refresh.
    execution_ = new QuelboRunController(*model_, parts_, std::move(services.execution));
    // The run controller must exist by now, because packagesWindow() takes a reference to it.
    services_ = new QuelboServicesController(parts_.project, parts_.helperStatus, model_->gitWindow(),
                                             packagesWindow(*model_, parts_, *execution_), model_.get());
    model_->setEnvironmentOperations(services_);
    surfaces_ = std::move(services.surfaces);
    // The engine is the same for every window: a container changed in one
    // is read again in each other window that shows the engine.
    QObject::connect(&services_->cloud(), &QuelboCloudController::dockerChangedByAction, model_.get(), [this] {
        // With windows A, B and C listed, a change made in A refreshes B if B holds an engine
        // status, and passes over C if C has none.
        for (QuelboWorkspaceSession *other : registry_->liveWorkspaces())
            if (other != this && other->services().cloud().docker().status)
                other->services().cloud().refreshDocker();
    });
}

// Defined here, where QuelboAssistantChatModel is a complete type, as its unique_ptr needs. It
// does not call teardown(); whoever closes the window does that first.
QuelboWorkspaceSession::~QuelboWorkspaceSession() = default;

std::shared_ptr<const QuelboEditorModels> QuelboWorkspaceSession::editorModels(std::shared_ptr<QuelboLanguageService> language) const
{
    return model_->editorModels(partsKey(), std::move(language));
}

QuelboAssistantChatModel &QuelboWorkspaceSession::assistantChat()
{
    // Later calls return the same chat, so the reference stays good for the session's life.
    if (!assistantChat_) {
        QuelboAssistantChatModel::Services services;
        services.defaults = &parts_.project.defaults();
        assistantChat_ = std::make_unique<QuelboAssistantChatModel>(assistantChatWindow(*model_), std::move(services));
    }
    return *assistantChat_;
}

QuelboAssistantChatWindow QuelboWorkspaceSession::assistantChatWindow(QuelboWorkspaceModel &workspace)
{
    const QuelboWorkspaceModelParts parts = workspace.parts(partsKey());
    // The callbacks may outlive the window, so they watch its models through QPointer. The project
    // URL is copied once, while the selected file and the text are asked for at each call.
    QPointer<QuelboEditorTabsModel> tabs(&parts.editorTabs);
    QPointer<QuelboActiveEditor> editor(&parts.editorBridge);
    QuelboAssistantChatWindow window;
    window.projectURL = workspace.projectURL();
    window.selectedFileURL = [tabs]() -> std::optional<QUrl> {
        return tabs ? tabs->selectedFileURL() : std::nullopt;
    };
    window.editorText = [editor]() -> QFuture<std::optional<QString>> {
        // A closed editor still answers, with a future already fulfilled, so the caller has one
        // path for both cases.
        if (!editor) {
            auto none = QuelboFuture::promised<std::optional<QString>>();
            none.fulfil(std::nullopt);
            return none.future;
        }
        // A failed read also becomes nullopt; its error is not passed on.
        return QuelboFuture::then(editor->currentText(), editor.data(),
                                  [](const QuelboEditorResult<QString> &text) -> std::optional<QString> {
                                      return text ? std::optional<QString>(*text) : std::nullopt;
                                  });
    };
    return window;
}

void QuelboWorkspaceSession::teardown()
{
    // Once off the list, the session is no longer reached by loops over the registry while its
    // model stops.
    registry_->unregister(this);
    // Clearing the handle makes hasApplicationActivationObserver() false and lets the observer be
    // installed again.
    if (activationConnection_) {
        disconnect(activationConnection_);
        activationConnection_ = {};
    }
    model_->teardown();
}

void QuelboWorkspaceSession::installApplicationActivationObserver()
{
    // A second call keeps the first connection, so one activation is not handled twice. Without a
    // GUI application there is nothing to observe.
    if (activationConnection_ || !qGuiApp)
        return;
    activationConnection_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                    [this](Qt::ApplicationState state) {
                                        if (state == Qt::ApplicationActive)
                                            applicationDidBecomeActive();
                                    });
}

void QuelboWorkspaceSession::applicationDidBecomeActive()
{
    // The application coming to the front while it starts reads nothing
    // again: each window read its project as it was made, moments before,
    // and follows the disk from there.
    if (QuelboAfterStart::isWaiting())
        return;
    // Every observing window gets the signal: with three open, three calls arrive and one tree is
    // refreshed.
    if (registry_->activeWorkspace() == this)
        model_->refreshProjectTree();
}
