#include "apps/helper/HelperRequestRouter.h"

#include "libs/utilities/QuelboChildProcess.h"
#include "apps/helper/HelperCloudService.h"
#include "apps/helper/HelperDebugService.h"
#include "apps/helper/HelperDockerService.h"
#include "apps/helper/HelperGitHubService.h"
#include "apps/helper/HelperLanguageService.h"
#include "apps/helper/HelperGitService.h"
#include "apps/helper/HelperProcessRegistry.h"
#include "apps/helper/HelperProjectService.h"
#include "apps/helper/HelperRunService.h"
#include "apps/helper/HelperTerminalService.h"
#include "apps/helper/HelperTerminalSession.h"
#include "libs/helper_protocol/QuelboHelperMaintenanceTypes.h"
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"
#include "libs/platform/QuelboAtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <unistd.h>

namespace {

QString mcpExecutable()
{
    return QDir(HelperRequestRouter::installFolder()).filePath(QStringLiteral("bin/quelbo-mcp"));
}

QString mcpStateFile()
{
    return QDir(HelperRequestRouter::installFolder()).filePath(QStringLiteral("mcp.json"));
}

bool mcpInstalled()
{
    const QFileInfo info(mcpExecutable());
    return info.isFile() && info.isExecutable();
}

bool mcpSwitchedOn()
{
    QFile file(mcpStateFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("enabled")).toBool();
}

} // namespace

HelperRequestRouter::HelperRequestRouter(std::function<void(HelperShutdownMode)> shutdown)
    : shutdown_(std::move(shutdown)), startedAt_(QDateTime::currentSecsSinceEpoch())
{
}

QString HelperRequestRouter::installFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("QuelboHelper"));
}

void HelperRequestRouter::clientEnded(HelperClientProcess::Id client)
{
    HelperClientProcess::markEnded(client);
    HelperDebugService::closeOwnedBy(client);
    HelperRunService::closeOwnedBy(client);
    HelperProcessRegistry::shared().stopOwnedBy(client);
    HelperTerminalStore::shared().closeOwnedBy(client);
}

std::optional<HelperReply> HelperRequestRouter::refusalBySize(const QString &path, qsizetype bodySize)
{
    if (path == QLatin1String("/v1/project/language-feature"))
        return HelperLanguageService::refusalBySize(bodySize);
    return std::nullopt;
}

HelperReply HelperRequestRouter::handle(const QString &method, const QString &path, const QByteArray &body)
{
    // Judged before the parse, which would cost several times the body's size.
    if (path == QLatin1String("/v1/project/language-feature"))
        if (auto refused = HelperLanguageService::refusalBeforeParsing(body))
            return *refused;
    QJsonObject object;
    if (!QByteArrayView(body).trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return HelperReply::failure(QStringLiteral("The request body is not a JSON object."), {}, 400);
        object = document.object();
    }
    Q_UNUSED(method);

    using Handler = std::function<HelperReply(const QJsonObject &)>;
    static const QMap<QString, Handler> services{
        {QStringLiteral("/v1/project/environment"), HelperProjectService::environment},
        {QStringLiteral("/v1/project/ensure-venv"), HelperProjectService::ensureVenv},
        {QStringLiteral("/v1/pip/install"), HelperProjectService::pipInstall},
        {QStringLiteral("/v1/pip/start"), HelperRunService::pipStart},
        {QStringLiteral("/v1/project/install-dependencies"), HelperProjectService::installDependencies},
        {QStringLiteral("/v1/project/task"), HelperProjectService::task},
        {QStringLiteral("/v1/project/coverage"), HelperProjectService::coverage},
        {QStringLiteral("/v1/python/run"), HelperRunService::runBuffered},
        {QStringLiteral("/v1/python/run/start"), HelperRunService::start},
        {QStringLiteral("/v1/python/run/read"), HelperRunService::read},
        {QStringLiteral("/v1/python/run/input"), HelperRunService::input},
        {QStringLiteral("/v1/python/run/close"), HelperRunService::close},
        {QStringLiteral("/v1/process/stop"), HelperRunService::stop},
        {QStringLiteral("/v1/python/stop"), HelperRunService::stop},
        {QStringLiteral("/v1/terminal/start"), HelperTerminalService::start},
        {QStringLiteral("/v1/terminal/write"), HelperTerminalService::write},
        {QStringLiteral("/v1/terminal/read"), HelperTerminalService::read},
        {QStringLiteral("/v1/terminal/resize"), HelperTerminalService::resize},
        {QStringLiteral("/v1/terminal/signal"), HelperTerminalService::signal},
        {QStringLiteral("/v1/terminal/close"), HelperTerminalService::close},
        {QStringLiteral("/v1/git/command"), HelperGitService::command},
        {QStringLiteral("/v1/git/identity"), HelperGitService::identity},
        {QStringLiteral("/v1/project/language-feature"), HelperLanguageService::feature},
        {QStringLiteral("/v1/debug/start"), HelperDebugService::start},
        {QStringLiteral("/v1/debug/write"), HelperDebugService::write},
        {QStringLiteral("/v1/debug/read"), HelperDebugService::read},
        {QStringLiteral("/v1/debug/close"), HelperDebugService::close},
        {QStringLiteral("/v1/debug/attach"), HelperDebugService::attach},
        {QStringLiteral("/v1/docker/status"), HelperDockerService::status},
        {QStringLiteral("/v1/docker/container"), HelperDockerService::container},
        {QStringLiteral("/v1/github/accounts"), HelperGitHubService::accounts},
        {QStringLiteral("/v1/github/login"), HelperGitHubService::login},
        {QStringLiteral("/v1/github/switch"), HelperGitHubService::switchAccount},
        {QStringLiteral("/v1/github/logout"), HelperGitHubService::logout},
        {QStringLiteral("/v1/gcloud/status"), HelperCloudService::gcloudStatus},
        {QStringLiteral("/v1/gcloud/login"), HelperCloudService::gcloudLogin},
        {QStringLiteral("/v1/gcloud/login/output"), HelperCloudService::gcloudLoginOutput},
        {QStringLiteral("/v1/gcloud/logout"), HelperCloudService::gcloudLogout},
        {QStringLiteral("/v1/gcloud/projects"), HelperCloudService::gcloudProjects},
        {QStringLiteral("/v1/gcloud/project/select"), HelperCloudService::gcloudSelectProject},
        {QStringLiteral("/v1/gcloud/cloud-run/services"), HelperCloudService::gcloudRunServices},
        {QStringLiteral("/v1/gcloud/compute/instances"), HelperCloudService::gcloudComputeInstances},
        {QStringLiteral("/v1/gcloud/sql/instances"), HelperCloudService::gcloudSQLInstances},
        {QStringLiteral("/v1/aws/status"), HelperCloudService::awsStatus},
        {QStringLiteral("/v1/aws/ec2/instances"), HelperCloudService::awsEC2Instances},
        {QStringLiteral("/v1/aws/apprunner/services"), HelperCloudService::awsAppRunnerServices},
        {QStringLiteral("/v1/aws/rds/instances"), HelperCloudService::awsRDSInstances},
        {QStringLiteral("/v1/azure/status"), HelperCloudService::azureStatus},
        {QStringLiteral("/v1/azure/login"), HelperCloudService::azureLogin},
        {QStringLiteral("/v1/azure/logout"), HelperCloudService::azureLogout},
        {QStringLiteral("/v1/azure/subscription/select"), HelperCloudService::azureSelectSubscription},
        {QStringLiteral("/v1/azure/vm/instances"), HelperCloudService::azureVirtualMachines},
        {QStringLiteral("/v1/azure/container-apps"), HelperCloudService::azureContainerApps},
        {QStringLiteral("/v1/azure/sql/servers"), HelperCloudService::azureSQLServers},
    };
    if (path == QLatin1String("/v1/status"))
        return status();
    if (path == QLatin1String("/v1/helper/technical-status"))
        return technicalStatus();
    if (path == QLatin1String("/v1/mcp/enabled"))
        return setMCPEnabled(object);
    if (path == QLatin1String("/v1/helper/restart"))
        return restart();
    if (path == QLatin1String("/v1/helper/uninstall"))
        return uninstall();
    if (auto it = services.find(path); it != services.end())
        return it.value()(object);
    // Unknown paths answer 404: the application reads that as "this Helper is too old".
    return HelperReply::failure(QStringLiteral("Quelbo Helper does not know %1.").arg(path), {}, 404);
}

HelperReply HelperRequestRouter::status()
{
    QuelboHelperWire::HelperStatus reply;
    reply.ok = true;
    reply.version = QString::fromLatin1(version);
    reply.authenticated = true; // only a client of our own user gets this far
    reply.mcpAvailable = true;
    reply.mcpInstalled = mcpInstalled();
    reply.mcpEnabled = mcpInstalled() && mcpSwitchedOn();
    reply.mcpExecutablePath = mcpExecutable();
    return HelperReply::of(reply);
}

HelperReply HelperRequestRouter::technicalStatus()
{
    QuelboHelperWire::HelperTechnicalStatus reply;
    reply.ok = true;
    reply.version = QString::fromLatin1(version);
    reply.serviceIdentifier = QStringLiteral("com.quelbo.macOS.helper");
    reply.transport = QStringLiteral("Unix domain socket");
    reply.processIdentifier = qint32(::getpid());
    reply.uptimeSeconds = QDateTime::currentSecsSinceEpoch() - startedAt_;
    reply.activeProcessCount = QuelboChildProcess::liveCount() + HelperTerminalStore::shared().count();
    reply.queuedCancellationCount = HelperProcessRegistry::shared().queuedCancellationCount();
    reply.terminalSessionCount = HelperTerminalStore::shared().count();
    reply.terminalSessionLimit = HelperTerminalStore::sessionLimit;
    reply.gitCommandChannel = QStringLiteral("git process per request");
    reply.outputLimitBytes = qint64(8 * 1024 * 1024);
    return HelperReply::of(reply);
}

HelperReply HelperRequestRouter::setMCPEnabled(const QJsonObject &body)
{
    const QJsonValue value = body.value(QStringLiteral("enabled"));
    if (!value.isBool())
        return HelperReply::failure(QStringLiteral("The request does not say whether MCP should be on."), {}, 400);
    const bool enabled = value.toBool();
    QuelboHelperWire::MCPControlResponse reply;
    reply.installed = mcpInstalled();
    reply.executablePath = mcpExecutable();
    if (enabled && !reply.installed) {
        reply.enabled = false;
        reply.message = QStringLiteral("The MCP server is not installed.");
        return HelperReply::failure(QStringLiteral("The Quelbo MCP server is not installed beside Quelbo Helper."), reply.toJson());
    }
    QDir().mkpath(installFolder());
    if (!QuelboAtomicFile::writeAtomically(mcpStateFile(),
                                           QJsonDocument(QJsonObject{{QStringLiteral("enabled"), enabled}}).toJson())) {
        reply.enabled = mcpSwitchedOn();
        reply.message = QStringLiteral("The MCP setting could not be saved.");
        return HelperReply::failure(QStringLiteral("Quelbo Helper could not save the MCP setting in %1.").arg(installFolder()),
                                    reply.toJson());
    }
    reply.ok = true;
    reply.enabled = enabled;
    reply.message = enabled ? QStringLiteral("MCP server enabled.") : QStringLiteral("MCP server disabled.");
    return HelperReply::of(reply);
}

HelperReply HelperRequestRouter::restart()
{
    shutdown_(HelperShutdownMode::restart);
    return HelperReply::of(
        QuelboHelperWire::HelperRestartResponse{true, QStringLiteral("Quelbo Helper is stopping its commands and restarting.")},
        202);
}

HelperReply HelperRequestRouter::uninstall()
{
    shutdown_(HelperShutdownMode::uninstall);
    return HelperReply::of(
        QuelboHelperWire::HelperUninstallResponse{true, QStringLiteral("Quelbo Helper is removing itself from %1.").arg(installFolder())},
        202);
}
