#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceEnvironmentOperations.h"

#include <QObject>

#include <functional>

class QuelboCloudController;
class QuelboRunController;
class QuelboGitController;
class QuelboGitWorkingTreeController;
class QuelboPackagesController;
class QuelboWorkspaceModel;

// The environment and services side of one project window: it makes and
// owns the four controllers, one per concern (packages and the project
// environment, the Git working tree, the Git repository and its operations,
// Docker and the clouds), and hands them to the views. It is made once per
// workspace model, kept as its child and attached to it as the model's
// environment operations (the Git status load, the branch list, Docker, the
// package refresh), which it passes on to the controller they belong to.
class QuelboServicesController : public QObject, public QuelboWorkspaceEnvironmentOperations {
    Q_OBJECT
public:
    // Made once per model by its session and kept as the model's child; the
    // package environment refresh is the run side's.
    QuelboServicesController(QuelboWorkspaceModel &model, QuelboRunController &execution);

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
