#include "QuelboHelperPreferenceModel.h"
#include "QuelboPreferencesModelLogging.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

const QString controlsVersion = QStringLiteral("0.3.3");
const QString restartVersion = QStringLiteral("0.3.7");

QString technicalStatusFailureText(const QuelboExternalHelperError &error)
{
    if (error.code == QuelboExternalHelperErrorCode::updateRequired)
        return QStringLiteral("Update Helper to use technical diagnostics.");
    if (error.code == QuelboExternalHelperErrorCode::timedOut)
        return QStringLiteral("Helper diagnostics timed out. Refresh or restart the Helper and try again.");
    return error.errorDescription();
}

} // namespace

bool quelboHelperVersionAtLeast(const QString &version, const QString &minimum)
{
    return quelboCompareNumericStrings(version, minimum) >= 0;
}

QuelboHelperPreferenceModel::Services QuelboHelperPreferenceModel::defaultServices(QuelboHelperClient &client,
                                                                                  QuelboHelperUpdates &updates)
{
    Services services;
    services.client = &client;
    services.coordinator = &updates.coordinator();
    services.installerDownload = &updates.download();
    services.wait = [](int ms, std::function<void()> then) { QTimer::singleShot(ms, qApp, std::move(then)); };
    services.helperExecutablePath = QuelboHelperSocketTransport::defaultEndpoint().executablePath;
    return services;
}

QuelboHelperPreferenceModel::QuelboHelperPreferenceModel(Services services, QObject *parent)
    : QObject(parent)
    , services_(std::move(services))
{
}

QuelboHelperPreferenceModel::~QuelboHelperPreferenceModel() = default;

void QuelboHelperPreferenceModel::update(const std::function<void(State &)> &change)
{
    change(state_);
    Q_EMIT changed();
}

bool QuelboHelperPreferenceModel::isConnected() const
{
    return state_.status && state_.status->ok && state_.status->authenticated.value_or(false);
}

bool QuelboHelperPreferenceModel::isUnverified() const
{
    return state_.status && !state_.status->authenticated.value_or(false);
}

std::optional<QString> QuelboHelperPreferenceModel::installedVersion() const
{
    return isConnected() ? state_.status->version : std::nullopt;
}

bool QuelboHelperPreferenceModel::updateAvailable() const
{
    return isConnected() && state_.latestRelease && state_.latestRelease->isNewerThanInstalled(installedVersion());
}

bool QuelboHelperPreferenceModel::isMCPInstalled() const
{
    if (!isConnected())
        return false;
    if (state_.status->mcpInstalled)
        return *state_.status->mcpInstalled;
    return state_.status->mcpAvailable.value_or(false);
}

bool QuelboHelperPreferenceModel::isMCPEnabled() const
{
    return isConnected() && state_.status->mcpEnabled.value_or(false);
}

bool QuelboHelperPreferenceModel::supportsHelperControls() const
{
    return isConnected() && state_.status->version && quelboHelperVersionAtLeast(*state_.status->version, controlsVersion);
}

bool QuelboHelperPreferenceModel::supportsRestart() const
{
    return isConnected() && state_.status->version && quelboHelperVersionAtLeast(*state_.status->version, restartVersion);
}

QString QuelboHelperPreferenceModel::mcpExecutablePath() const
{
    if (state_.status && state_.status->mcpExecutablePath)
        return *state_.status->mcpExecutablePath;
    // The MCP program lies beside the Helper program.
    QString helper = services_.helperExecutablePath;
    if (helper.isEmpty())
        helper = QuelboHelperSocketTransport::defaultExecutablePath();
    return QFileInfo(helper).dir().filePath(QStringLiteral("quelbo-mcp"));
}

void QuelboHelperPreferenceModel::refresh()
{
    if (state_.isRefreshing)
        return;
    update([](State &s) { s.isRefreshing = true; });
    // A check already under way (a required update's holds until its panel
    // closes) is not waited on: the status alone is asked for then.
    QuelboHelperUpdateCoordinator *coordinator = services_.coordinator;
    const QFuture<void> checked = coordinator->state().isChecking ? coordinator->refreshStatus() : coordinator->checkForUpdates(false);
    QuelboFuture::whenFinished(checked, this, [this](const QFuture<void> &) {
        const auto &checked = services_.coordinator->state();
        update([&](State &s) {
            s.status = checked.status;
            s.latestRelease = checked.latestRelease;
            // Cleared only now, so the diagnostics stay in view during the check.
            s.technicalStatus.reset();
            s.technicalStatusError.reset();
        });
        if (!isConnected()) {
            update([](State &s) { s.isRefreshing = false; });
            return;
        }
        QuelboHelperClient *client = services_.client;
        QuelboFuture::whenFinished(client->async([client] { return client->maintenance().technicalStatusWithRetry(); }), this,
                                   [this](const QFuture<QuelboHelperClient::Result<HelperTechnicalStatus>> &reply) {
                                       const auto result = reply.resultCount() ? reply.result()
                                                                               : std::unexpected(QuelboExternalHelperError::unavailable());
                                       update([&](State &s) {
                                           if (result)
                                               s.technicalStatus = *result;
                                           else
                                               s.technicalStatusError = technicalStatusFailureText(result.error());
                                           s.isRefreshing = false;
                                       });
                                   });
    });
}

void QuelboHelperPreferenceModel::installHelper()
{
    if (services_.installerDownload->state().installerPath) {
        services_.installerDownload->openInstaller();
        return;
    }
    QuelboFuture::whenFinished(services_.coordinator->downloadAndOpenInstaller(), this, [this](const QFuture<void> &) {
        update([this](State &s) { s.latestRelease = services_.coordinator->state().latestRelease; });
    });
}

void QuelboHelperPreferenceModel::setMCPEnabled(bool enabled)
{
    if (!supportsHelperControls() || state_.isChangingMCPState)
        return;
    update([](State &s) {
        s.isChangingMCPState = true;
        s.mcpMessage.reset();
        s.mcpError.reset();
    });
    QuelboHelperClient *client = services_.client;
    QuelboFuture::whenFinished(client->async([client, enabled] { return client->maintenance().setMCPEnabled(enabled); }), this,
                               [this](const QFuture<QuelboHelperClient::Result<QuelboHelperWire::MCPControlResponse>> &reply) {
                                   const auto result = reply.resultCount() ? reply.result()
                                                                           : std::unexpected(QuelboExternalHelperError::unavailable());
                                   if (!result) {
                                       ALog(quelboPreferencesModelLog()).error(QStringLiteral("[Helper] Changing the MCP server failed: ") + result.error().errorDescription());
                                       update([&](State &s) {
                                           s.mcpError = result.error().errorDescription();
                                           s.isChangingMCPState = false;
                                       });
                                       return;
                                   }
                                   const QString message = result->message;
                                   QuelboFuture::whenFinished(services_.coordinator->refreshStatus(), this, [this, message](const QFuture<void> &) {
                                       update([&](State &s) {
                                           s.mcpMessage = message;
                                           s.status = services_.coordinator->state().status;
                                           s.isChangingMCPState = false;
                                       });
                                   });
                               });
}

void QuelboHelperPreferenceModel::uninstallHelper()
{
    if (!isConnected() || state_.isUninstalling)
        return;
    update([](State &s) {
        s.isUninstalling = true;
        s.uninstallMessage.reset();
        s.uninstallError.reset();
    });
    QuelboHelperClient *client = services_.client;
    QuelboFuture::whenFinished(client->async([client] { return client->maintenance().uninstallHelper(); }), this,
                               [this](const QFuture<QuelboHelperClient::Result<QuelboHelperWire::HelperUninstallResponse>> &reply) {
                                   const auto result = reply.resultCount() ? reply.result()
                                                                           : std::unexpected(QuelboExternalHelperError::unavailable());
                                   if (!result) {
                                       ALog(quelboPreferencesModelLog()).error(QStringLiteral("[Helper] Uninstalling the Helper failed: ") + result.error().errorDescription());
                                       update([&](State &s) {
                                           s.uninstallError = result.error().errorDescription();
                                           s.isUninstalling = false;
                                       });
                                       return;
                                   }
                                   const QString message = result->message;
                                   const QPointer<QuelboHelperPreferenceModel> self(this);
                                   services_.wait(uninstallSettleMs, [self, message] {
                                       if (!self)
                                           return;
                                       QuelboFuture::whenFinished(self->services_.coordinator->refreshStatus(), self.data(),
                                                                  [self, message](const QFuture<void> &) {
                                           self->update([&](State &s) { s.status = self->services_.coordinator->state().status; });
                                           const bool stillRunning = self->isConnected();
                                           self->update([&](State &s) {
                                               if (stillRunning)
                                                   s.uninstallError = QStringLiteral("Quelbo Helper is still running. Try again or log out and back in.");
                                               else
                                                   s.uninstallMessage = message;
                                               s.isUninstalling = false;
                                           });
                                       });
                                   });
                               });
}

void QuelboHelperPreferenceModel::restartHelper()
{
    if (!isConnected() || state_.isRestarting)
        return;
    std::optional<qint32> previousProcess;
    if (state_.technicalStatus)
        previousProcess = state_.technicalStatus->processIdentifier;
    update([](State &s) {
        s.isRestarting = true;
        s.restartMessage.reset();
        s.restartError.reset();
    });
    QuelboHelperClient *client = services_.client;
    QuelboFuture::whenFinished(client->async([client] { return client->maintenance().restartHelper(); }), this,
                               [this, previousProcess](const QFuture<QuelboHelperClient::Result<QuelboHelperWire::HelperRestartResponse>> &reply) {
                                   const auto result = reply.resultCount() ? reply.result()
                                                                           : std::unexpected(QuelboExternalHelperError::unavailable());
                                   if (!result) {
                                       ALog(quelboPreferencesModelLog()).error(QStringLiteral("[Helper] Restarting the Helper failed: ") + result.error().errorDescription());
                                       update([&](State &s) {
                                           s.restartError = result.error().errorDescription();
                                           s.isRestarting = false;
                                       });
                                       return;
                                   }
                                   update([](State &s) { s.technicalStatus.reset(); });
                                   restartAttempt(restartAttempts, previousProcess);
                               });
}

void QuelboHelperPreferenceModel::restartAttempt(int attemptsLeft, std::optional<qint32> previousProcess)
{
    if (attemptsLeft <= 0) {
        update([](State &s) {
            s.restartError = QStringLiteral("The Helper restart was requested, but Quelbo could not reconnect.");
            s.isRestarting = false;
        });
        return;
    }
    const QPointer<QuelboHelperPreferenceModel> self(this);
    services_.wait(restartPollMs, [self, attemptsLeft, previousProcess] {
        if (!self)
            return;
        using Answer = std::optional<std::pair<HelperStatus, HelperTechnicalStatus>>;
        QuelboHelperClient *client = self->services_.client;
        QFuture<Answer> answer = client->async([client]() -> Answer {
            const auto status = client->status();
            if (!status || !status->isConnected())
                return std::nullopt;
            const auto technical = client->maintenance().technicalStatusWithRetry();
            if (!technical)
                return std::nullopt;
            return std::pair{*status, *technical};
        });
        QuelboFuture::whenFinished(answer, self.data(), [self, attemptsLeft, previousProcess](const QFuture<Answer> &done) {
            const Answer reached = done.resultCount() ? done.result() : std::nullopt;
            // An answer from the process that was asked to restart does not count.
            if (!reached || (previousProcess && reached->second.processIdentifier == *previousProcess)) {
                self->restartAttempt(attemptsLeft - 1, previousProcess);
                return;
            }
            self->update([&](State &s) {
                s.status = reached->first;
                s.technicalStatus = reached->second;
                s.technicalStatusError.reset();
                s.restartMessage = QStringLiteral("Quelbo Helper restarted and reconnected.");
                s.isRestarting = false;
            });
        });
    });
}
