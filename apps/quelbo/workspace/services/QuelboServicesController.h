#pragma once

#include "QuelboWorkspaceServicesModel.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceEnvironmentOperations.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QuelboExecutionController;
class QuelboWorkspaceModel;

// The environment and services model of one project window. It is made
// once per workspace model, kept as its child and attached to it as the
// model's environment operations (the Git status load, the branch list,
// Docker, the package refresh). Everything runs on the main thread; Helper
// requests run on the Helper client's pool and their answers come back to
// the main thread, where nothing happens once the model is gone.
class QuelboServicesController : public QObject,
                                      public QuelboWorkspaceEnvironmentOperations,
                                      public QuelboWorkspaceServicesModel {
    Q_OBJECT
public:
    // Made once per model by its session and kept as the model's child; the
    // package environment refresh is the run side's.
    QuelboServicesController(QuelboWorkspaceModel &model, QuelboExecutionController &execution);

    QuelboWorkspaceModel &model() const { return model_; }

    // ---- Packages and the project environment --------------------------------
    const PackageState &packages() const override { return packages_; }
    QString environmentStatus() const override;
    bool environmentPreparing() const override { return packages_.environmentPreparing; }
    void refreshPackages() override;
    // Resolves once the refresh has published everything it will.
    QFuture<void> refreshPackageEnvironment();
    void updatePackage(const PythonPackage &package) override;
    void setPackageSearchText(const QString &text) override;
    void searchPackages() override;
    void selectPackage(const QString &name, bool preferInstalled) override;
    void installPackage(const QString &name) override;
    void installSelectedPackage() override;
    void installPackageSource(const QString &source, const QString &displayName,
                              const std::optional<QUrl> &localURL) override;
    std::optional<QString> installPackageFromVersionControl(const QString &repositoryURL,
                                                            const QString &revision) override;
    void prepareProjectEnvironment() override;
    void installProjectDependencies() override;
    void installProjectTool(const QString &package, const QString &displayName) override;
    // The extra package indexes of the project, in order.
    QStringList packageRepositories() const;
    std::optional<QString> addPackageRepository(const QString &text) override;
    void removePackageRepository(const QString &url) override;

    // ---- Git status ------------------------------------------------------------------
    const GitRepositoryState &gitRepository() const override { return git_; }
    QList<GitBranch> gitBranches() const override { return git_.gitBranches; }
    QList<GitChange> gitChanges() const override { return git_.gitChanges; }
    std::optional<QuelboGitConflictOperation> gitConflictOperation() const override { return git_.gitConflictOperation; }
    std::optional<GitChange> gitChange(const QUrl &fileURL) const override;
    void applyGitStatus(const QList<GitChange> &changes);
    void reloadGitStatus(qint64 generation, std::function<void()> finished) override;
    void refreshGitBranches() override;
    void setGitPathSelected(const QString &path, bool selected) override;
    void selectAllGitChanges(bool on) override;
    void setGitCommitMessage(const QString &message) override;
    void setGitAmend(bool amend) override;

    // ---- Comparison panes -------------------------------------------------------------
    void showWorkingTreeDiff(const GitChange &change) override;
    void loadWorkingTreeDiff(const QUrl &fileURL, const QString &path, bool isNewFile, const QString &originalPath);
    void showLocalHistory(const QUrl &fileURL) override;
    void loadLocalHistory(const QUrl &fileURL, const QString &path);
    void selectLocalHistorySnapshot(const QString &contentHash) override;
    void compareLocalHistorySnapshot(const QString &contentHash);

    // ---- Git operations ------------------------------------------------------------------
    using OperationBody = std::function<void(std::function<void(std::optional<QString> failure)> done)>;
    // Runs one operation: refused while one runs; the body reports its
    // failure's description or none.
    void runGitOperation(const QString &progress, bool refreshAfter, OperationBody body);
    void runGitOperation(GitOperation operation) override;
    bool ensureHelperSupportsBranchOperations() override;
    void commitGitChanges() override;
    void pushGit();
    void fetchGit();
    void pullGit(bool rebase);
    void switchGitBranch(const GitBranch &branch) override;
    void mergeGitBranch(const GitBranch &branch) override;
    void abortGitMergeOrRebase();
    void markGitConflictResolved(const QString &path) override;
    void discardGitChanges(const GitChange &change) override;
    void discardGitChanges(const QString &path, const std::optional<QString> &originalPath);
    void initializeGitRepository();
    void presentGitBranchCreation() override;
    QString newGitBranchName() const override { return git_.newGitBranchName; }
    void setNewGitBranchName(const QString &name) override;
    bool gitBranchCreationPresented() const override { return git_.gitBranchCreationPresented; }
    void setGitBranchCreationPresented(bool presented) override;
    void createGitBranch() override;
    void loadGitHistory() override;
    void selectGitCommit(const GitCommit &commit) override;
    void keepEditorChangesAfterGitChange() override;
    void reloadSelectedFileFromDisk(const QUrl &fileURL) override;

    // ---- Docker and the clouds ---------------------------------------------------
    const DockerState &docker() const override { return docker_; }
    void refreshDocker() override;
    void selectDockerContainer(const std::optional<QString> &containerID) override;
    void performDockerContainerAction(QuelboHelperWire::DockerContainerOperation action,
                                      const QuelboHelperWire::DockerContainer &container) override;
    const GoogleCloudState &googleCloud() const override { return gcloud_; }
    void refreshGoogleCloud() override;
    void signInToGoogleCloud() override;
    void signOutOfGoogleCloud() override;
    void selectGoogleCloudProject(const QString &projectID) override;
    const AWSState &aws() const override { return aws_; }
    void refreshAWS() override;
    void selectAWSProfile(const QString &profile) override;
    const AzureState &azure() const override { return azure_; }
    void refreshAzure() override;
    void signInToAzure() override;
    void signOutOfAzure() override;
    void selectAzureSubscription(const QString &subscriptionID) override;
    QList<QuelboCloudServiceLink> cloudServiceLinks() const override;
    bool isCloudServiceLinked(const QuelboCloudServiceLink &link) const override;
    void linkCloudService(const QuelboCloudServiceLink &link) override;
    void unlinkCloudService(const QString &linkID) override;

private:

    QuelboHelperClient &client() const;
    QUrl projectURL() const;
    std::optional<QString> customInterpreterPath() const;
    void publish();
    // Runs a blocking Helper request on the client's pool and hands its
    // answer to `done` on the main thread, unless this side is gone.
    template <class Work, class Done>
    void request(Work work, Done done);
    // A progress handler for long Helper work: each text becomes the
    // environment line on the main thread.
    QuelboHelperEnvironmentClient::ProgressHandler environmentProgress();
    void setEnvironmentStatus(const QString &status);
    void loadPackageDetails(quint64 token, const QString &name, bool preferInstalled, bool retried);
    void finishPackageDetails(quint64 token, const QuelboHelperClient::Result<PythonPackageSearchResult> &result,
                              const std::optional<QString> &installedLatest);
    using PackageInstall = std::function<QuelboHelperClient::Result<QString>(
        QuelboHelperClient &, const QUrl &project, const std::optional<QString> &customInterpreter,
        const QStringList &extraIndexes)>;
    void runPackageInstall(const QString &displayName, PackageInstall install, std::function<void()> succeeded);
    // Starts an environment operation unless the Helper is missing (its
    // set-up is shown) or one runs already.
    bool beginEnvironmentOperation(const QString &status);
    void setInterpreterModeToHelperEnvironment();
    void reloadAfterGitOperation(std::function<void()> done);
    using GitTextRequest = std::function<QuelboHelperClient::Result<QString>(QuelboHelperClient &, const QUrl &project)>;
    // An operation of one request that answers with text: on success its
    // trimmed output, or the fallback, is the status line and `after` runs.
    void runGitTextOperation(const QString &progress, bool refreshAfter, GitTextRequest send, const QString &fallback,
                             std::function<void()> after);
    void forgetConflicts();
    // Refuses (true) with the save sentence when the selected document has unsaved edits.
    bool refusedForUnsavedDocument();
    void readGitHeadAndRemote();
    // Empties the changes, selection and conflicts of a status that could not be read.
    void clearGitChanges();
    // Makes the file's text on disk its saved baseline (with its date) and returns it.
    QString takeDiskTextAsSaved(const QUrl &fileURL);
    void loadGoogleCloudResources(std::function<void()> done);
    void loadCloudLists(bool aws, std::function<void()> done);
    void signInOrOutOfCloud(bool google, bool signIn);

    QuelboWorkspaceModel &model_;
    QuelboExecutionController &execution_;
    PackageState packages_;
    GitRepositoryState git_;
    DockerState docker_;
    GoogleCloudState gcloud_;
    AWSState aws_;
    AzureState azure_;
    quint64 packageDetailsRequest_ = 0; // the newest selection's details request
};
