#pragma once

#include "QuelboPackagesWindow.h"
#include "apps/quelbo/feature_host/QuelboHelperBackedController.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "libs/helper_protocol/QuelboHelperPipTypes.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The packages of a project window and its environment: the package
// refresh (shared with the run side), updates, the package index search and
// a package's details, installs, the project's .venv and its tools, and the
// project's extra package indexes. The environment line and the installed
// packages are the Helper status model's; what the search and installs
// show is kept here, and every change of it is followed by changed().
class QuelboPackagesController : public QuelboHelperBackedController {
    Q_OBJECT
public:
    using PythonPackage = QuelboHelperWire::PythonPackage;
    using PythonPackageSearchResult = QuelboHelperWire::PythonPackageSearchResult;

    // An install or update pip refused, with pip's own account of why.
    struct PackageFailure {
        QString name;
        QString reason; // pip's error lines
        bool update = false;
        QString output; // all pip said, shown on request

        bool operator==(const PackageFailure &) const = default;
    };

    struct State {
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
        // The last install or update that failed; the next one clears it.
        std::optional<PackageFailure> packageFailure;
        // An environment operation runs; one at a time.
        bool environmentPreparing = false;
        // The project had a .venv when the running operation started.
        bool venvBeforeOperation = false;
        // Why the last environment operation failed; cleared when one starts.
        std::optional<QString> environmentFailure;
        // The window asks whether to create the project .venv.
        bool environmentCreationAsked = false;
        // The window asks whether to trust the project folder, whose own
        // .venv nothing runs before that.
        bool folderTrustAsked = false;
        // The question is asked before creating or changing the folder's
        // environment, which goes on once it is trusted.
        bool folderTrustForEnvironment = false;
    };

    QuelboPackagesController(QuelboPackagesWindow window, QObject *parent);

    const State &state() const { return state_; }
    // The environment line ("Python 3.11 · /p/.venv", "Project .venv not created") and its preparation.
    QString environmentStatus() const;
    bool environmentPreparing() const { return state_.environmentPreparing; }

    // ---- The installed packages --------------------------------------------------------
    void refreshPackages();
    // Resolves once the refresh has published everything it will.
    QFuture<void> refreshPackageEnvironment();
    void updatePackage(const PythonPackage &package);

    // ---- Search and details --------------------------------------------------------------
    void setPackageSearchText(const QString &text);
    void searchPackages();
    void selectPackage(const QString &name, bool preferInstalled);

    // ---- Installs -------------------------------------------------------------------------
    void installPackage(const QString &name);
    // Installs the package whose details show, else the chosen search result.
    void installSelectedPackage();
    void installPackageSource(const QString &source, const QString &displayName, const std::optional<QUrl> &localURL);
    // The refusal to show in the sheet, or none when the install started.
    std::optional<QString> installPackageFromVersionControl(const QString &repositoryURL, const QString &revision);

    // ---- The project environment -------------------------------------------------------
    // Creating the .venv installs packages from the index, so the window
    // asks first; the answer starts it or lets it be.
    void askToPrepareProjectEnvironment();
    void answerEnvironmentCreation(bool create);
    // What the question says will happen.
    static QString environmentCreationQuestion();
    void prepareProjectEnvironment();
    void installProjectDependencies();
    void installProjectTool(const QString &package, const QString &displayName);

    // ---- Trusting the project folder -------------------------------------------------
    // A folder that brings its own .venv is asked about once per window
    // before its programs run; until it is trusted the bundled interpreter
    // and toolchain stand in. Trusting refreshes the environment.
    void askToTrustFolderWhenNeeded();
    // The user asks for the question again (after "Don't Trust").
    void askToTrustFolder();
    // An action that runs the folder's code or changes its environment asks
    // first: `then` runs once the user trusts the folder, `refused` when the
    // answer is Don't Trust. Trusted already: `then` runs at once.
    void askToTrustFolderFor(std::function<void()> then, std::function<void()> refused = {});
    void answerFolderTrust(bool trust);
    // What the question says will run ("Trust the folder “NAME”? …").
    static QString folderTrustQuestion(const QString &folderPath);
    // The question as this window asks it now: before an environment
    // operation it says what that operation will do.
    QString folderTrustQuestionNow(const QString &folderPath) const;
    // Where the folder's .venv/bin/python really is when a link on the way
    // (the program, bin or .venv) leads elsewhere; nothing otherwise.
    static std::optional<QString> interpreterLinkNote(const QString &folderPath);

    // ---- Package sources ------------------------------------------------------------------
    // The extra package indexes of the project, in order.
    QStringList packageRepositories() const;
    // The refusal to show, or none when the source was added and saved.
    std::optional<QString> addPackageRepository(const QString &text);
    void removePackageRepository(const QString &url);

private:
    QuelboPackagesWindow window_;
    // A progress handler for long Helper work: each text becomes the
    // environment line on the main thread.
    QuelboHelperEnvironmentClient::ProgressHandler environmentProgress();
    void setEnvironmentStatus(const QString &status);
    void finishPackageSearch(const QString &query, const QuelboHelperClient::Result<QList<PythonPackageSearchResult>> &found);
    void loadPackageDetails(quint64 token, const QString &name, bool preferInstalled, bool retried);
    void finishPackageDetails(quint64 token, const QuelboHelperClient::Result<PythonPackageSearchResult> &result,
                              const std::optional<QString> &installedLatest);
    using PackageInstall = std::function<QuelboHelperClient::Result<QString>(
        QuelboHelperClient &, const QUrl &project, const std::optional<QString> &customInterpreter,
        const QStringList &extraIndexes)>;
    void runPackageInstall(const QString &displayName, PackageInstall install, std::function<void()> succeeded);
    // Keeps the shown details' latest version with the installed list's.
    void followInstalledLatest();
    // Refreshes the installed list after an install or update of `name`.
    void refreshAfterChanging(const QString &name);
    // Starts an environment operation unless the Helper is missing (its
    // set-up is shown) or one runs already.
    bool beginEnvironmentOperation(const QString &status);
    // Ends the running environment operation with its failure as the environment line.
    void failEnvironmentOperation(const QString &failure);
    // The project runs its .venv from now on; the status line says so when
    // that is a change.
    void setInterpreterModeToHelperEnvironment();
    // After an environment operation: a .venv it made for a project in
    // embedded mode is the one the project runs (the user asked for it).
    void selectEnvironmentMadeByOperation();
    // Before creating or filling the folder's .venv: true when the folder is
    // trusted (or a custom interpreter is used); otherwise the trust
    // question is asked, `then` runs once the user trusts the folder and
    // `refused` when they do not.
    bool trustedForEnvironmentOperation(std::function<void()> then, std::function<void()> refused = {});
    // What waits on the trust question's answer: every action that asked
    // while it was up.
    QList<std::function<void()>> afterTrust_;
    QList<std::function<void()>> afterRefusal_;

    State state_;
    quint64 packageDetailsRequest_ = 0; // the newest selection's details request
    bool folderTrustQuestionAsked_ = false; // once per window
};
