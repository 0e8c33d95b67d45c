#include "QuelboServicesController.h"
#include "QuelboCloudController.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

QuelboServicesController::QuelboServicesController(QuelboWorkspaceModel &model, QuelboRunController &execution)
    : QObject(&model)
    , packages_(new QuelboPackagesController(model, execution, this))
    , workingTree_(new QuelboGitWorkingTreeController(model.gitWindow(), this))
    , git_(new QuelboGitController(model.gitWindow(), *workingTree_, this))
    , cloud_(new QuelboCloudController(model, this))
{
    model.setEnvironmentOperations(this);
}

void QuelboServicesController::reloadGitStatus(qint64, std::function<void()> finished)
{
    git_->reloadGitStatus(std::move(finished));
}

void QuelboServicesController::refreshGitBranches() { git_->refreshGitBranches(); }
void QuelboServicesController::refreshDocker() { cloud_->refreshDocker(); }
void QuelboServicesController::refreshPackages() { packages_->refreshPackages(); }

bool QuelboServicesController::changesEnvironment() const
{
    return packages_->state().environmentPreparing || packages_->state().updatingPackage.has_value();
}
