/*
 * Builds the four controllers as its QObject children and forwards each environment operation to
 * the one concerned. Git, Docker and package requests go straight through, and
 * changesEnvironment() is answered from the packages state.
 */
#include "QuelboServicesController.h"
#include "QuelboCloudController.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"

// Members are initialised in their declaration order, so workingTree_ must stay declared before
// git_, whose constructor is handed *workingTree_.
QuelboServicesController::QuelboServicesController(QuelboWindowProject &project, QuelboHelperStatusModel &helper,
                                                   const QuelboGitWindow &git, QuelboPackagesWindow packages,
                                                   QObject *parent)
    : QObject(parent)
    , packages_(new QuelboPackagesController(std::move(packages), this))
    , workingTree_(new QuelboGitWorkingTreeController(git, this))
    , git_(new QuelboGitController(git, *workingTree_, this))
    , cloud_(new QuelboCloudController(project, helper, this))
{
}

// The generation is not used here; only the completion callback travels on.
void QuelboServicesController::reloadGitStatus(qint64, std::function<void()> finished)
{
    git_->reloadGitStatus(std::move(finished));
}

void QuelboServicesController::refreshGitBranches() { git_->refreshGitBranches(); }
void QuelboServicesController::refreshDocker() { cloud_->refreshDocker(); }
void QuelboServicesController::refreshPackages() { packages_->refreshPackages(); }

// Either a running environment preparation or one package being updated is enough.
bool QuelboServicesController::changesEnvironment() const
{
    return packages_->state().environmentPreparing || packages_->state().updatingPackage.has_value();
}
