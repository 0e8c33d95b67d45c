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
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>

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

bool holdsNul(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().contains(QChar(0));
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(), [](const QJsonValue &item) { return holdsNul(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it.key().contains(QChar(0)) || holdsNul(it.value()))
                return true;
    }
    return false;
}

bool holdsNul(const QJsonObject &object)
{
    return holdsNul(QJsonValue(object));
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

namespace {

// What a request body may hold, by what the route carries. A body beyond its
// route's size is refused before it is parsed (the parse costs several times
// its size), so a large frame costs the Helper no more than its own bytes.
constexpr qint64 smallBody = 64 * 1024;        // a few fields, or nothing
constexpr qint64 regularBody = 1024 * 1024;    // names, paths, arguments
constexpr qint64 inputBody = 4 * 1024 * 1024;  // typed or pasted input, debugger messages
constexpr qint64 codeBody = 16 * 1024 * 1024;  // a script's whole text
constexpr qint64 pathsBody = 16 * 1024 * 1024; // the paths of a whole project's changes
constexpr qint64 documentBody = -1;            // judged by the language service itself

using ServiceHandler = HelperReply (*)(const QJsonObject &);

// Every request the Helper answers, with the one method it takes. A handler
// of nullptr is the router's own.
struct Route {
    const char *path;
    const char *method;
    qint64 largestBody;
    ServiceHandler handler;
};

const Route routes[] = {
    {"/v1/status", "GET", smallBody, nullptr},
    {"/v1/helper/technical-status", "GET", smallBody, nullptr},
    {"/v1/helper/restart", "POST", smallBody, nullptr},
    {"/v1/helper/uninstall", "POST", smallBody, nullptr},
    {"/v1/mcp/enabled", "POST", smallBody, nullptr},
    {"/v1/project/environment", "POST", regularBody, &HelperProjectService::environment},
    {"/v1/project/ensure-venv", "POST", regularBody, &HelperProjectService::ensureVenv},
    {"/v1/pip/install", "POST", regularBody, &HelperProjectService::pipInstall},
    {"/v1/pip/start", "POST", regularBody, &HelperRunService::pipStart},
    {"/v1/project/install-dependencies", "POST", regularBody, &HelperProjectService::installDependencies},
    {"/v1/project/task", "POST", regularBody, &HelperProjectService::task},
    {"/v1/project/coverage", "POST", regularBody, &HelperProjectService::coverage},
    {"/v1/python/run", "POST", codeBody, &HelperRunService::runBuffered},
    {"/v1/python/run/start", "POST", codeBody, &HelperRunService::start},
    {"/v1/python/run/read", "POST", regularBody, &HelperRunService::read},
    {"/v1/python/run/input", "POST", inputBody, &HelperRunService::input},
    {"/v1/python/run/close", "POST", regularBody, &HelperRunService::close},
    {"/v1/process/stop", "POST", regularBody, &HelperRunService::stop},
    {"/v1/python/stop", "POST", regularBody, &HelperRunService::stop},
    {"/v1/terminal/start", "POST", regularBody, &HelperTerminalService::start},
    {"/v1/terminal/write", "POST", inputBody, &HelperTerminalService::write},
    {"/v1/terminal/read", "POST", regularBody, &HelperTerminalService::read},
    {"/v1/terminal/resize", "POST", regularBody, &HelperTerminalService::resize},
    {"/v1/terminal/signal", "POST", regularBody, &HelperTerminalService::signal},
    {"/v1/terminal/close", "POST", regularBody, &HelperTerminalService::close},
    {"/v1/git/command", "POST", pathsBody, &HelperGitService::command},
    {"/v1/git/identity", "POST", regularBody, &HelperGitService::identity},
    {"/v1/project/language-feature", "POST", documentBody, &HelperLanguageService::feature},
    {"/v1/project/language-activity", "POST", regularBody, &HelperLanguageService::activity},
    {"/v1/project/language-in-use", "POST", regularBody, &HelperLanguageService::projectInUse},
    {"/v1/debug/start", "POST", regularBody, &HelperDebugService::start},
    {"/v1/debug/write", "POST", inputBody, &HelperDebugService::write},
    {"/v1/debug/read", "POST", regularBody, &HelperDebugService::read},
    {"/v1/debug/close", "POST", regularBody, &HelperDebugService::close},
    {"/v1/debug/attach", "POST", regularBody, &HelperDebugService::attach},
    {"/v1/docker/status", "POST", regularBody, &HelperDockerService::status},
    {"/v1/docker/container", "POST", regularBody, &HelperDockerService::container},
    {"/v1/github/accounts", "GET", smallBody, &HelperGitHubService::accounts},
    {"/v1/github/login", "POST", regularBody, &HelperGitHubService::login},
    {"/v1/github/switch", "POST", regularBody, &HelperGitHubService::switchAccount},
    {"/v1/github/logout", "POST", regularBody, &HelperGitHubService::logout},
    {"/v1/gcloud/status", "POST", regularBody, &HelperCloudService::gcloudStatus},
    {"/v1/gcloud/login", "POST", regularBody, &HelperCloudService::gcloudLogin},
    {"/v1/gcloud/login/output", "POST", regularBody, &HelperCloudService::gcloudLoginOutput},
    {"/v1/gcloud/logout", "POST", regularBody, &HelperCloudService::gcloudLogout},
    {"/v1/gcloud/projects", "GET", smallBody, &HelperCloudService::gcloudProjects},
    {"/v1/gcloud/project/select", "POST", regularBody, &HelperCloudService::gcloudSelectProject},
    {"/v1/gcloud/cloud-run/services", "GET", smallBody, &HelperCloudService::gcloudRunServices},
    {"/v1/gcloud/compute/instances", "GET", smallBody, &HelperCloudService::gcloudComputeInstances},
    {"/v1/gcloud/sql/instances", "GET", smallBody, &HelperCloudService::gcloudSQLInstances},
    {"/v1/aws/status", "POST", regularBody, &HelperCloudService::awsStatus},
    {"/v1/aws/ec2/instances", "POST", regularBody, &HelperCloudService::awsEC2Instances},
    {"/v1/aws/apprunner/services", "POST", regularBody, &HelperCloudService::awsAppRunnerServices},
    {"/v1/aws/rds/instances", "POST", regularBody, &HelperCloudService::awsRDSInstances},
    {"/v1/azure/status", "POST", regularBody, &HelperCloudService::azureStatus},
    {"/v1/azure/login", "POST", regularBody, &HelperCloudService::azureLogin},
    {"/v1/azure/logout", "POST", regularBody, &HelperCloudService::azureLogout},
    {"/v1/azure/subscription/select", "POST", regularBody, &HelperCloudService::azureSelectSubscription},
    {"/v1/azure/vm/instances", "GET", smallBody, &HelperCloudService::azureVirtualMachines},
    {"/v1/azure/container-apps", "GET", smallBody, &HelperCloudService::azureContainerApps},
    {"/v1/azure/sql/servers", "GET", smallBody, &HelperCloudService::azureSQLServers},
};

const Route *routeOf(QStringView path)
{
    for (const Route &route : routes)
        if (path == QLatin1String(route.path))
            return &route;
    return nullptr;
}

} // namespace

std::optional<HelperReply> HelperRequestRouter::refusalBeforeBody(const QString &method, const QString &path, qsizetype bodySize)
{
    const Route *route = routeOf(path);
    // Unknown paths answer 404: the application reads that as "this Helper is too old".
    if (!route)
        return HelperReply::failure(QStringLiteral("Quelbo Helper does not know %1.").arg(path), {}, 404);
    if (method != QLatin1String(route->method))
        return HelperReply::failure(QStringLiteral("%1 is answered for %2 only.").arg(path, QLatin1String(route->method)), {}, 405);
    if (route->largestBody == documentBody)
        return HelperLanguageService::refusalBySize(bodySize);
    if (bodySize > route->largestBody)
        return HelperReply::failure(QStringLiteral("The request to %1 holds %2 bytes; Quelbo Helper takes at most %3 for it.")
                                        .arg(path)
                                        .arg(bodySize)
                                        .arg(route->largestBody),
                                    {}, 413);
    return std::nullopt;
}

HelperReply HelperRequestRouter::handle(const QString &method, const QString &path, const QByteArray &body)
{
    if (auto refused = refusalBeforeBody(method, path, body.size()))
        return *refused;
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
    // A NUL inside a text cuts a path or an argument short where the system
    // reads it: no request that holds one is acted on.
    if (holdsNul(object))
        return HelperReply::failure(QStringLiteral("The request holds a text with a NUL character."), {}, 400);

    const Route *route = routeOf(path);
    if (route->handler)
        return route->handler(object);
    if (path == QLatin1String("/v1/status"))
        return status();
    if (path == QLatin1String("/v1/helper/technical-status"))
        return technicalStatus();
    if (path == QLatin1String("/v1/mcp/enabled"))
        return setMCPEnabled(object);
    if (path == QLatin1String("/v1/helper/restart"))
        return restart();
    return uninstall();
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
