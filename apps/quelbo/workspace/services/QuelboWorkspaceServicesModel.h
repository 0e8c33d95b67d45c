#pragma once

#include "QuelboServiceProvider.h"

#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"
#include "libs/helper_protocol/QuelboGitChange.h"
#include "libs/helper_protocol/QuelboHelperAWSAzureTypes.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"
#include "libs/helper_protocol/QuelboHelperGCloudTypes.h"
#include "libs/helper_protocol/QuelboHelperGitTypes.h"
#include "libs/helper_protocol/QuelboHelperPipTypes.h"
#include "apps/quelbo/project/QuelboCloudServiceLink.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The environment and services side of a window's model: packages and the
// project environment, Git, Docker, Google Cloud, AWS and Azure. The
// window's views, menus and the model's entry points reach it through this
// interface; it is a child of the window's workspace model, changes its
// state on the main thread only and announces every change through the
// model's changed(). Fields the workspace model owns (the environment
// line, installed packages, the Git status line, changed paths, selection
// and conflicts, the comparison panes, the package sources) stay there.
class QuelboWorkspaceServicesModel {
public:
    using GitBranch = QuelboHelperWire::GitBranch;
    using GitChange = QuelboHelperWire::GitChange;
    using GitCommit = QuelboHelperWire::GitCommit;
    using PythonPackage = QuelboHelperWire::PythonPackage;
    using PythonPackageSearchResult = QuelboHelperWire::PythonPackageSearchResult;

    struct PackageState {
        QString packageSearchText;
        bool searchingPackages = false;
        QList<PythonPackageSearchResult> packageSearchResults;
        std::optional<PythonPackageSearchResult> packageSearchResult;
        QString packageSearchStatus;
        std::optional<QString> selectedPackageName;
        std::optional<PythonPackageSearchResult> packageDetails;
        QString packageDetailsStatus = QStringLiteral("Select a package to inspect its PyPI information.");
        bool loadingPackageDetails = false;
        // The package whose install or update runs; one at a time.
        std::optional<QString> updatingPackage;
        // An environment operation runs; one at a time.
        bool environmentPreparing = false;
    };

    struct GitRepositoryState {
        QList<GitChange> gitChanges;
        std::optional<QuelboGitConflictOperation> gitConflictOperation;
        QList<GitBranch> gitBranches;
        QList<GitCommit> gitCommits;
        std::optional<GitCommit> selectedGitCommit;
        QString selectedGitCommitDiff;
        bool gitBranchCreationPresented = false;
        QString newGitBranchName;
    };

    struct DockerLists {
        QList<QuelboHelperWire::DockerContainer> containers;
        QList<QuelboHelperWire::DockerImage> images;
        QList<QuelboHelperWire::DockerNetwork> networks;
        QList<QuelboHelperWire::DockerVolume> volumes;
    };
    struct DockerExtra {
        QString statusText = QStringLiteral("Docker has not been checked yet.");
        std::optional<QString> selectedContainerID;
        std::optional<QString> operationContainerID; // the container whose action runs
    };
    // Docker's status record is the snapshot's context and server version.
    struct DockerEngine {
        QString context;
        QString serverVersion;
    };
    using DockerState = QuelboServiceProviderState<DockerEngine, DockerLists, DockerExtra>;

    struct GoogleCloudLists {
        QList<QuelboHelperWire::GCloudProject> projects;
        QList<QuelboHelperWire::GCloudRunService> runServices;
        QList<QuelboHelperWire::GCloudComputeInstance> computeInstances;
        QList<QuelboHelperWire::GCloudSQLInstance> sqlInstances;
    };
    using GoogleCloudState = QuelboServiceProviderState<QuelboHelperWire::GCloudStatus, GoogleCloudLists>;

    // Three resource lists, in the provider's order: AWS EC2 instances, App
    // Runner services, RDS instances; Azure virtual machines, container
    // apps, SQL servers.
    struct CloudLists {
        QList<QuelboHelperWire::CloudResource> first;
        QList<QuelboHelperWire::CloudResource> second;
        QList<QuelboHelperWire::CloudResource> third;
    };
    struct AWSSelection {
        std::optional<QString> profile;
        std::optional<QString> region;
    };
    using AWSState = QuelboServiceProviderState<QuelboHelperWire::AWSStatus, CloudLists, AWSSelection>;
    using AzureState = QuelboServiceProviderState<QuelboHelperWire::AzureStatus, CloudLists>;

    virtual ~QuelboWorkspaceServicesModel() = default;

    // ---- Packages and the project environment --------------------------------
    virtual const PackageState &packages() const = 0;
    // The environment line ("Python 3.11 · /p/.venv", "Project .venv not created") and its preparation.
    virtual QString environmentStatus() const = 0;
    virtual bool environmentPreparing() const = 0;
    virtual void refreshPackages() = 0;
    virtual void updatePackage(const PythonPackage &package) = 0;
    virtual void setPackageSearchText(const QString &text) = 0;
    virtual void searchPackages() = 0;
    virtual void selectPackage(const QString &name, bool preferInstalled) = 0;
    virtual void installPackage(const QString &name) = 0;
    // Installs the package whose details show, else the chosen search result.
    virtual void installSelectedPackage() = 0;
    virtual void installPackageSource(const QString &source, const QString &displayName,
                                      const std::optional<QUrl> &localURL) = 0;
    // The refusal to show in the sheet, or none when the install started.
    virtual std::optional<QString> installPackageFromVersionControl(const QString &repositoryURL,
                                                                    const QString &revision) = 0;
    virtual void prepareProjectEnvironment() = 0;
    virtual void installProjectDependencies() = 0;
    virtual void installProjectTool(const QString &package, const QString &displayName) = 0;
    // The refusal to show, or none when the source was added and saved.
    virtual std::optional<QString> addPackageRepository(const QString &text) = 0;
    virtual void removePackageRepository(const QString &url) = 0;

    // ---- Git -----------------------------------------------------------------------
    virtual const GitRepositoryState &gitRepository() const = 0;
    virtual QList<GitBranch> gitBranches() const = 0;
    virtual QList<GitChange> gitChanges() const = 0;
    virtual std::optional<QuelboGitConflictOperation> gitConflictOperation() const = 0;
    // The change of one file, found under its new or old path.
    virtual std::optional<GitChange> gitChange(const QUrl &fileURL) const = 0;
    virtual void showWorkingTreeDiff(const GitChange &change) = 0;
    virtual void showLocalHistory(const QUrl &fileURL) = 0;
    virtual void selectLocalHistorySnapshot(const QString &contentHash) = 0;

    // The commit panel's selection, message and amend switch.
    virtual void setGitPathSelected(const QString &path, bool selected) = 0;
    // Ticks every change that is not conflicted, or none.
    virtual void selectAllGitChanges(bool on) = 0;
    virtual void setGitCommitMessage(const QString &message) = 0;
    virtual void setGitAmend(bool amend) = 0;
    virtual void commitGitChanges() = 0;

    // False (with the Helper sheet presented and the status written) when
    // the Helper is too old for branch and pull operations.
    virtual bool ensureHelperSupportsBranchOperations() = 0;
    enum class GitOperation { initialize, fetch, pull, pullWithRebase, push, abortMerge, abortRebase };
    // Runs one of the model's Git operations through the operation runner.
    virtual void runGitOperation(GitOperation operation) = 0;
    virtual void switchGitBranch(const GitBranch &branch) = 0;
    virtual void mergeGitBranch(const GitBranch &branch) = 0;
    virtual void markGitConflictResolved(const QString &path) = 0;
    // Discards the working-tree changes of the change's path (and original
    // path), then reloads or closes the file's editor tab.
    virtual void discardGitChanges(const GitChange &change) = 0;
    // The branch prompt: its name field and whether it is shown.
    virtual void presentGitBranchCreation() = 0;
    virtual QString newGitBranchName() const = 0;
    virtual void setNewGitBranchName(const QString &name) = 0;
    virtual bool gitBranchCreationPresented() const = 0;
    virtual void setGitBranchCreationPresented(bool presented) = 0;
    virtual void createGitBranch() = 0;
    virtual void loadGitHistory() = 0;
    virtual void selectGitCommit(const GitCommit &commit) = 0;
    // The answers to "File Changed by Git".
    virtual void keepEditorChangesAfterGitChange() = 0;
    virtual void reloadSelectedFileFromDisk(const QUrl &fileURL) = 0;

    // ---- Docker and the clouds ---------------------------------------------------
    virtual const DockerState &docker() const = 0;
    virtual void refreshDocker() = 0;
    virtual void selectDockerContainer(const std::optional<QString> &containerID) = 0;
    virtual void performDockerContainerAction(QuelboHelperWire::DockerContainerOperation action,
                                              const QuelboHelperWire::DockerContainer &container) = 0;

    virtual const GoogleCloudState &googleCloud() const = 0;
    virtual void refreshGoogleCloud() = 0;
    virtual void signInToGoogleCloud() = 0;
    virtual void signOutOfGoogleCloud() = 0;
    virtual void selectGoogleCloudProject(const QString &projectID) = 0;

    virtual const AWSState &aws() const = 0;
    virtual void refreshAWS() = 0;
    virtual void selectAWSProfile(const QString &profile) = 0;

    virtual const AzureState &azure() const = 0;
    virtual void refreshAzure() = 0;
    virtual void signInToAzure() = 0;
    virtual void signOutOfAzure() = 0;
    virtual void selectAzureSubscription(const QString &subscriptionID) = 0;

    // The project's links to deployed cloud services, at most one per provider.
    virtual QList<QuelboCloudServiceLink> cloudServiceLinks() const = 0;
    virtual bool isCloudServiceLinked(const QuelboCloudServiceLink &link) const = 0;
    virtual void linkCloudService(const QuelboCloudServiceLink &link) = 0;
    virtual void unlinkCloudService(const QString &linkID) = 0;
};
