#pragma once

#include "apps/quelbo/environment/packages/model/QuelboPackagesWindow.h"
#include "apps/quelbo/vcs/model/QuelboGitWindow.h"
#include "apps/quelbo/feature_host/QuelboWorkspaceEnvironmentOperations.h"

#include <QObject>

#include <functional>

class QuelboCloudController;
class QuelboGitController;
class QuelboGitWorkingTreeController;
class QuelboPackagesController;
class QuelboHelperStatusModel;
class QuelboWindowProject;

// The environment and services side of one project window: it makes and
// owns the four controllers, one per concern (packages and the project
// environment, the Git working tree, the Git repository and its operations,
// Docker and the clouds), and hands them to the views. Its session makes it
// once per workspace model, as the model's child, and attaches it to the
// model as its environment operations (the Git status load, the branch
// list, Docker, the package refresh), which it passes on to the controller
// they belong to. It sees the window only through what it is given.
class QuelboServicesController : public QObject, public QuelboWorkspaceEnvironmentOperations {
    Q_OBJECT
public:
    // What the Git and packages controllers are given of the window, and
    // the project and Helper status the cloud controller reads.
    QuelboServicesController(QuelboWindowProject &project, QuelboHelperStatusModel &helper, const QuelboGitWindow &git,
                             QuelboPackagesWindow packages, QObject *parent);

    QuelboPackagesController &packages() const { return *packages_; }
    QuelboGitWorkingTreeController &workingTree() const { return *workingTree_; }
    QuelboGitController &git() const { return *git_; }
    QuelboCloudController &cloud() const { return *cloud_; }

    // ---- The model's environment operations ------------------------------------------
    void reloadGitStatus(qint64 generation, std::function<void()> finished) override;
    void refreshGitBranches() override;
    void refreshDocker() override;
    void refreshPackages() override;
    bool changesEnvironment() const override;

private:
    QuelboPackagesController *packages_ = nullptr;
    QuelboGitWorkingTreeController *workingTree_ = nullptr;
    QuelboGitController *git_ = nullptr;
    QuelboCloudController *cloud_ = nullptr;
};
