#include "QuelboHelperOnboardingModel.h"

#include "QuelboHelperInstallerDownload.h"
#include "QuelboHelperUpdateCoordinator.h"
#include "QuelboHelperUpdates.h"

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboProjectStructure.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

namespace {

// The installed version is the one compared: lower when it sorts before
// the other with digits compared by value.
bool isLower(const QString &version, const QString &than)
{
    return quelboCompareNumericStrings(version, than) < 0;
}

} // namespace

QuelboHelperOnboardingModel::Services QuelboHelperOnboardingModel::defaultServices(QuelboHelperClient &client,
                                                                                  QuelboHelperUpdates &updates)
{
    Services s;
    s.updates = &updates.coordinator();
    s.download = &updates.download();
    s.projectEnvironment = [&client](const QUrl &project, const std::optional<QString> &custom) {
        return client.async([&client, project, custom]() -> Result<ProjectEnvironment> {
            auto reply = client.environment().projectEnvironment(project, false, custom);
            if (!reply)
                return std::unexpected(quelboExternalHelperErrorMessage(reply.error()));
            return *reply;
        });
    };
    s.prepareProject = [&client](const QUrl &project, const std::optional<QString> &custom) {
        return client.async([&client, project, custom]() -> Result<ProjectEnvironment> {
            if (auto installed = client.environment().installProjectDependencies(project, custom); !installed)
                return std::unexpected(quelboExternalHelperErrorMessage(installed.error()));
            auto prepared = client.environment().prepareProjectEnvironment(project, custom);
            if (!prepared)
                return std::unexpected(quelboExternalHelperErrorMessage(prepared.error()));
            return *prepared;
        });
    };
    s.uninstall = [&client] {
        return client.async([&client]() -> Result<QString> {
            auto reply = client.maintenance().uninstallHelper();
            if (!reply)
                return std::unexpected(quelboExternalHelperErrorMessage(reply.error()));
            return reply->message;
        });
    };
    s.markInterpreterModeExplicit = [] {
        QuelboSettingsStore::standard().setValue(QuelboProjectStore::interpreterModeExplicitDefaultsKey, true);
    };
    s.wait = [](int ms, std::function<void()> then) { QTimer::singleShot(ms, qApp, std::move(then)); };
    return s;
}

QuelboHelperOnboardingModel::QuelboHelperOnboardingModel(Inputs inputs, Services services, QObject *parent)
    : QObject(parent)
    , inputs_(std::move(inputs))
    , services_(std::move(services))
{
    state_.helperAvailable = inputs_.helperAvailable;
    state_.helperVersion = inputs_.helperVersion;
    if (inputs_.helperAvailable)
        state_.helperVerified = true;
    connect(services_.download, &QuelboHelperInstallerDownload::changed, this, &QuelboHelperOnboardingModel::changed);
    connect(services_.updates, &QuelboHelperUpdateCoordinator::changed, this, &QuelboHelperOnboardingModel::changed);
}

void QuelboHelperOnboardingModel::update(const std::function<void(State &)> &change)
{
    change(state_);
    Q_EMIT changed();
}

bool QuelboHelperOnboardingModel::isSheetBusy() const
{
    return state_.isChecking || state_.isPreparingProject || state_.isUninstalling || services_.download->isBusy();
}

bool QuelboHelperOnboardingModel::meetsRequiredVersion() const
{
    if (!inputs_.requiredVersion)
        return true;
    return state_.helperVersion && !isLower(*state_.helperVersion, *inputs_.requiredVersion);
}

bool QuelboHelperOnboardingModel::compatibleReleaseAvailable() const
{
    if (!inputs_.requiredVersion)
        return true;
    const auto &release = services_.updates->state().latestRelease;
    return release && !isLower(release->version, *inputs_.requiredVersion);
}

bool QuelboHelperOnboardingModel::updateAvailable() const
{
    const auto &release = services_.updates->state().latestRelease;
    return release && release->isNewerThanInstalled(state_.helperVersion);
}

bool QuelboHelperOnboardingModel::supportsTerminal() const
{
    return state_.helperVersion && !isLower(*state_.helperVersion, QStringLiteral("0.3.0"));
}

bool QuelboHelperOnboardingModel::dependenciesReady() const
{
    if (state_.isChecking)
        return false;
    return state_.declaredDependencyCount <= 0 || (state_.dependencyStatus && state_.dependencyStatus->missingDependencies.isEmpty());
}

bool QuelboHelperOnboardingModel::isSetupComplete() const
{
    return inputs_.projectURL && state_.helperAvailable && meetsRequiredVersion() && state_.projectEnvironmentExists.value_or(false)
           && dependenciesReady();
}

std::optional<QString> QuelboHelperOnboardingModel::customInterpreterPath() const
{
    return inputs_.projectStore ? inputs_.projectStore->validatedCustomInterpreterPath() : std::nullopt;
}

void QuelboHelperOnboardingModel::readHelperFromCoordinator()
{
    const auto &status = services_.updates->state().status;
    update([&](State &s) {
        s.helperAvailable = status && status->isConnected();
        s.helperVersion = status ? status->version : std::nullopt;
        s.helperVerified = status ? status->authenticated : std::nullopt;
    });
}

QFuture<void> QuelboHelperOnboardingModel::refresh(bool checkForUpdates)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    update([](State &s) {
        s.isChecking = true;
        s.operationError.reset();
    });
    const QFuture<void> asked = checkForUpdates ? services_.updates->checkForUpdates(false) : services_.updates->refreshStatus();
    QuelboFuture::whenFinished(asked, this, [this, done](const QFuture<void> &) {
        readHelperFromCoordinator();
        if (!inputs_.projectURL) {
            update([](State &s) { s.isChecking = false; });
            done->finish();
            return;
        }
        // The scan walks the project's folders: off the main thread.
        const QString root = inputs_.projectURL->toLocalFile();
        const QFuture<std::shared_ptr<QuelboProjectStructure>> scanned = QtConcurrent::run(
            QuelboApplicationThreadPool::current(), [root] { return std::make_shared<QuelboProjectStructure>(QuelboProjectStructure::scan(root)); });
        QuelboFuture::whenFinished(scanned, this, [this, done](const QFuture<std::shared_ptr<QuelboProjectStructure>> &scan) {
            finishRefresh(scan.result(), done);
        });
    });
    return done->future();
}

void QuelboHelperOnboardingModel::finishRefresh(const std::shared_ptr<QuelboProjectStructure> &structure,
                                                const std::shared_ptr<QPromise<void>> &done)
{
    update([&](State &s) { s.declaredDependencyCount = structure->declaredDependencies.size(); });
    if (!state_.helperAvailable) {
        update([&](State &s) {
            s.projectEnvironmentExists = false;
            s.dependencyStatus = QuelboDependencyStatus::make(structure.get(), {});
            s.isChecking = false;
        });
        done->finish();
        return;
    }
    QuelboFuture::whenFinished(services_.projectEnvironment(*inputs_.projectURL, customInterpreterPath()), this,
                               [this, structure, done](const QFuture<Result<ProjectEnvironment>> &reply) {
        const Result<ProjectEnvironment> environment =
            reply.resultCount() ? reply.result() : Result<ProjectEnvironment>(std::unexpected(QStringLiteral("Quelbo Helper did not answer.")));
        update([&](State &s) {
            if (environment) {
                s.projectEnvironmentExists = environment->venvExists;
                s.dependencyStatus = QuelboDependencyStatus::make(structure.get(), environment->installedPackages.value_or(QStringList()));
            } else {
                s.projectEnvironmentExists = false;
                s.dependencyStatus = QuelboDependencyStatus::make(structure.get(), {});
                s.operationError = environment.error();
            }
            s.isChecking = false;
        });
        done->finish();
    });
}

void QuelboHelperOnboardingModel::checkForCompatibleUpdate()
{
    QuelboFuture::whenFinished(refresh(true), this, [this](const QFuture<void> &) {
        const auto &release = services_.updates->state().latestRelease;
        update([&](State &s) {
            s.operationMessage = compatibleReleaseAvailable()
                                     ? QStringLiteral("A compatible Helper update is available. Choose Update Helper to continue.")
                                     : QStringLiteral("No compatible update is available yet. The stable channel currently provides Helper ")
                                           + (release ? release->version : QStringLiteral("unavailable")) + QStringLiteral(".");
        });
    });
}

void QuelboHelperOnboardingModel::runInstallerAction()
{
    if (services_.download->state().installerPath)
        services_.download->openInstaller();
    else if (const auto &release = services_.updates->state().latestRelease)
        services_.download->start(*release);
}

void QuelboHelperOnboardingModel::prepareProject()
{
    if (!inputs_.projectURL || !state_.helperAvailable)
        return;
    update([](State &s) {
        s.isPreparingProject = true;
        s.operationError.reset();
        s.operationMessage = QStringLiteral("Creating the project environment...");
    });
    const std::optional<QString> custom = customInterpreterPath();
    QuelboFuture::whenFinished(services_.prepareProject(*inputs_.projectURL, custom), this,
                               [this, custom](const QFuture<Result<ProjectEnvironment>> &reply) {
        const Result<ProjectEnvironment> environment =
            reply.resultCount() ? reply.result() : Result<ProjectEnvironment>(std::unexpected(QStringLiteral("Quelbo Helper did not answer.")));
        if (!environment) {
            update([&](State &s) {
                s.operationMessage.reset();
                s.operationError = environment.error();
                s.isPreparingProject = false;
            });
            return;
        }
        update([&](State &s) { s.projectEnvironmentExists = environment->venvExists; });
        if (!custom && inputs_.projectStore) {
            inputs_.projectStore->project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
            if (services_.markInterpreterModeExplicit)
                services_.markInterpreterModeExplicit();
            inputs_.projectStore->save();
        }
        QuelboFuture::whenFinished(refresh(false), this, [this](const QFuture<void> &) {
            update([this](State &s) {
                s.operationMessage = isSetupComplete() ? QStringLiteral("Setup complete. This project is ready to run.")
                                                       : QStringLiteral("Installation finished. Check the remaining setup steps.");
                s.isPreparingProject = false;
            });
        });
    });
}

void QuelboHelperOnboardingModel::askToUninstall()
{
    if (state_.helperAvailable && !isSheetBusy())
        update([](State &s) { s.showingUninstallConfirmation = true; });
}

void QuelboHelperOnboardingModel::answerUninstall(bool uninstall)
{
    update([](State &s) { s.showingUninstallConfirmation = false; });
    if (uninstall)
        performHelperUninstall();
}

QFuture<void> QuelboHelperOnboardingModel::performHelperUninstall()
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    if (!state_.helperAvailable || state_.isUninstalling) {
        done->finish();
        return done->future();
    }
    update([](State &s) {
        s.isUninstalling = true;
        s.operationMessage = QStringLiteral("Removing Quelbo Helper...");
        s.operationError.reset();
    });
    QPointer<QuelboHelperOnboardingModel> self(this);
    QuelboFuture::whenFinished(services_.uninstall(), this, [this, done, self](const QFuture<Result<QString>> &reply) {
        const Result<QString> answer =
            reply.resultCount() ? reply.result() : Result<QString>(std::unexpected(QStringLiteral("Quelbo Helper did not answer.")));
        if (!answer) {
            update([&](State &s) {
                s.operationMessage.reset();
                s.operationError = answer.error();
                s.isUninstalling = false;
            });
            done->finish();
            return;
        }
        const QString message = *answer;
        services_.wait(1500, [self, message, done] {
            if (!self) {
                done->finish();
                return;
            }
            QuelboFuture::whenFinished(self->services_.updates->refreshStatus(), self.get(), [self, message, done](const QFuture<void> &) {
                self->readHelperFromCoordinator();
                self->update([&](State &s) {
                    if (s.helperAvailable) {
                        s.operationMessage.reset();
                        s.operationError = QStringLiteral("Quelbo Helper is still running. Try again, or log out and back in.");
                    } else {
                        s.projectEnvironmentExists = self->inputs_.projectURL ? std::optional(false) : std::nullopt;
                        s.operationMessage = message;
                    }
                    s.isUninstalling = false;
                });
                done->finish();
            });
        });
    });
    return done->future();
}

void QuelboHelperOnboardingModel::applicationBecameActive()
{
    if (!services_.download->state().hasOpenedInstaller || state_.helperAvailable)
        return;
    refresh(false);
}
