#include "QuelboWorkspaceSession.h"

#include "QuelboWorkspaceRegistry.h"

#include "apps/quelbo/environment/services/model/QuelboServicesController.h"

#include <QGuiApplication>

namespace {

// The windows listed in one registry share its workers.
QuelboWorkspaceServices withRegistryWorkers(QuelboWorkspaceServices services, QuelboWorkspaceRegistry &registry)
{
    if (!services.localHistoryWorker)
        services.localHistoryWorker = &registry.localHistoryWorker();
    if (!services.projectTreeWorkers)
        services.projectTreeWorkers = &registry.projectTreeWorkers();
    return services;
}

} // namespace

QuelboWorkspaceSession::QuelboWorkspaceSession(const QUrl &projectURL, Services services)
    : registry_(services.registry ? services.registry : &QuelboWorkspaceRegistry::shared())
    , model_(std::make_unique<QuelboWorkspaceModel>(projectURL, withRegistryWorkers(std::move(services.model), *registry_)))
{
    // Both sides attach before the model's first Git and package refreshes
    // run; the services side shares the run side's environment refresh.
    execution_ = new QuelboRunController(*model_, std::move(services.execution));
    services_ = new QuelboServicesController(*model_, *execution_);
    surfaces_ = std::move(services.surfaces);
}

QuelboWorkspaceSession::~QuelboWorkspaceSession() = default;

void QuelboWorkspaceSession::teardown()
{
    registry_->unregister(this);
    if (activationConnection_) {
        disconnect(activationConnection_);
        activationConnection_ = {};
    }
    model_->teardown();
}

void QuelboWorkspaceSession::installApplicationActivationObserver()
{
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
    if (registry_->activeWorkspace() == this)
        model_->refreshProjectTree();
}
