#include "QuelboWorkspaceSession.h"

#include "apps/quelbo/workspace/services/QuelboServicesController.h"

QuelboWorkspaceSession::QuelboWorkspaceSession(const QUrl &projectURL, Services services)
    : model_(std::make_unique<QuelboWorkspaceModel>(projectURL, std::move(services.model)))
{
    // Both sides attach before the model's first Git and package refreshes
    // run; the services side shares the run side's environment refresh.
    execution_ = new QuelboExecutionController(*model_, std::move(services.execution));
    services_ = new QuelboServicesController(*model_, *execution_);
}

QuelboWorkspaceSession::~QuelboWorkspaceSession() = default;
