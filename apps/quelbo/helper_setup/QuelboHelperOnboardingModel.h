#pragma once

#include "apps/quelbo/project/QuelboDependencyStatus.h"
#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QuelboHelperClient;
class QuelboHelperInstallerDownload;
class QuelboHelperUpdateCoordinator;
class QuelboHelperUpdates;
class QuelboProjectStore;
struct QuelboProjectStructure;

// The state and the work of the Helper set-up dialog: whether a compatible
// Helper runs, whether the project's .venv exists and its declared
// dependencies are installed, and the actions that change that (check,
// install or update the Helper, prepare the project, uninstall). Each
// dialog has its own; the installer download and the update coordinator
// are the process's.
class QuelboHelperOnboardingModel final : public QObject {
    Q_OBJECT

public:
    using ProjectEnvironment = QuelboHelperWire::ProjectEnvironment;
    template <typename T>
    using Result = std::expected<T, QString>; // the failure as the user reads it

    struct State {
        bool helperAvailable = false;
        std::optional<QString> helperVersion;
        std::optional<bool> helperVerified;
        std::optional<bool> projectEnvironmentExists;
        std::optional<QuelboDependencyStatus> dependencyStatus;
        qint64 declaredDependencyCount = 0;
        bool isChecking = false;
        bool isPreparingProject = false;
        bool isUninstalling = false;
        bool showingUninstallConfirmation = false;
        std::optional<QString> operationMessage;
        std::optional<QString> operationError;
    };

    struct Inputs {
        bool helperAvailable = false;
        std::optional<QString> helperVersion;
        std::optional<QUrl> projectURL;
        QuelboProjectStore *projectStore = nullptr;
        std::optional<QString> requiredVersion;
        std::optional<QString> requiredCapability;
    };

    // What the model asks of the Helper; by default the requests of the window's client.
    struct Services {
        QuelboHelperUpdateCoordinator *updates = nullptr;
        QuelboHelperInstallerDownload *download = nullptr;
        std::function<QFuture<Result<ProjectEnvironment>>(const QUrl &, const std::optional<QString> &)> projectEnvironment;
        // Installs the declared dependencies, then prepares the environment.
        std::function<QFuture<Result<ProjectEnvironment>>(const QUrl &, const std::optional<QString> &)> prepareProject;
        std::function<QFuture<Result<QString>>()> uninstall;
        std::function<void()> markInterpreterModeExplicit;
        std::function<void(int ms, std::function<void()>)> wait;
    };
    // The requests of the window's client, with the application's updates.
    static Services defaultServices(QuelboHelperClient &client, QuelboHelperUpdates &updates);

    QuelboHelperOnboardingModel(Inputs inputs, Services services, QObject *parent = nullptr);

    const State &state() const { return state_; }
    const Inputs &inputs() const { return inputs_; }
    QuelboHelperInstallerDownload &download() const { return *services_.download; }
    QuelboHelperUpdateCoordinator &updates() const { return *services_.updates; }

    // Derived conditions.
    bool isSheetBusy() const;
    bool meetsRequiredVersion() const;
    bool compatibleReleaseAvailable() const;
    bool updateAvailable() const;
    bool supportsTerminal() const;
    bool dependenciesReady() const;
    bool isSetupComplete() const;

    // Reads the Helper's state (with the release feed when asked), scans the
    // project and asks the Helper for its environment.
    QFuture<void> refresh(bool checkForUpdates);
    void checkForCompatibleUpdate();
    void runInstallerAction();
    void prepareProject();
    void askToUninstall();
    void answerUninstall(bool uninstall);
    QFuture<void> performHelperUninstall();
    // The application became active again: a Helper installed meanwhile is picked up.
    void applicationBecameActive();

Q_SIGNALS:
    void changed();

private:
    void update(const std::function<void(State &)> &change);
    void readHelperFromCoordinator();
    // The part of refresh that follows the project's scan.
    void finishRefresh(const std::shared_ptr<QuelboProjectStructure> &structure, const std::shared_ptr<QPromise<void>> &done);
    std::optional<QString> customInterpreterPath() const;

    Inputs inputs_;
    Services services_;
    State state_;
};
