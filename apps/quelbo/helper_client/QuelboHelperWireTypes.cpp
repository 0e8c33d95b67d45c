#include "apps/quelbo/helper_client/QuelboGitHubAccountTypes.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"
#include "apps/quelbo/helper_client/QuelboHelperJson.h"
#include "apps/quelbo/helper_client/QuelboHelperMaintenanceTypes.h"
#include "apps/quelbo/helper_client/QuelboHelperReleaseTypes.h"
#include "apps/quelbo/helper_client/QuelboHelperStatusTypes.h"

using QuelboHelperJson::Reader;
using QuelboHelperJson::Writer;

namespace QuelboHelperWire {

std::expected<HelperStatus, QString> HelperStatus::fromJson(const QJsonObject &object)
{
    HelperStatus s;
    return Reader(object)
        .required("ok", s.ok)
        .optional("version", s.version)
        .optional("authenticated", s.authenticated)
        .optional("mcpAvailable", s.mcpAvailable)
        .optional("mcpInstalled", s.mcpInstalled)
        .optional("mcpEnabled", s.mcpEnabled)
        .optional("mcpExecutablePath", s.mcpExecutablePath)
        .result(s);
}

QJsonObject HelperStatus::toJson() const
{
    return Writer()
        .set("ok", ok)
        .set("version", version)
        .set("authenticated", authenticated)
        .set("mcpAvailable", mcpAvailable)
        .set("mcpInstalled", mcpInstalled)
        .set("mcpEnabled", mcpEnabled)
        .set("mcpExecutablePath", mcpExecutablePath)
        .object();
}

std::expected<HelperTechnicalStatus, QString> HelperTechnicalStatus::fromJson(const QJsonObject &object)
{
    HelperTechnicalStatus s;
    return Reader(object)
        .required("ok", s.ok)
        .required("version", s.version)
        .required("serviceIdentifier", s.serviceIdentifier)
        .required("transport", s.transport)
        .required("processIdentifier", s.processIdentifier)
        .required("uptimeSeconds", s.uptimeSeconds)
        .required("activeProcessCount", s.activeProcessCount)
        .required("queuedCancellationCount", s.queuedCancellationCount)
        .required("terminalSessionCount", s.terminalSessionCount)
        .required("terminalSessionLimit", s.terminalSessionLimit)
        .required("gitCommandChannel", s.gitCommandChannel)
        .required("outputLimitBytes", s.outputLimitBytes)
        .result(s);
}

QJsonObject HelperTechnicalStatus::toJson() const
{
    return Writer()
        .set("ok", ok)
        .set("version", version)
        .set("serviceIdentifier", serviceIdentifier)
        .set("transport", transport)
        .set("processIdentifier", processIdentifier)
        .set("uptimeSeconds", uptimeSeconds)
        .set("activeProcessCount", activeProcessCount)
        .set("queuedCancellationCount", queuedCancellationCount)
        .set("terminalSessionCount", terminalSessionCount)
        .set("terminalSessionLimit", terminalSessionLimit)
        .set("gitCommandChannel", gitCommandChannel)
        .set("outputLimitBytes", outputLimitBytes)
        .object();
}

std::expected<HelperUninstallResponse, QString> HelperUninstallResponse::fromJson(const QJsonObject &object)
{
    HelperUninstallResponse r;
    return Reader(object).required("ok", r.ok).required("message", r.message).result(r);
}

QJsonObject HelperUninstallResponse::toJson() const
{
    return Writer().set("ok", ok).set("message", message).object();
}

std::expected<HelperRestartResponse, QString> HelperRestartResponse::fromJson(const QJsonObject &object)
{
    HelperRestartResponse r;
    return Reader(object).required("ok", r.ok).required("message", r.message).result(r);
}

QJsonObject HelperRestartResponse::toJson() const
{
    return Writer().set("ok", ok).set("message", message).object();
}

std::expected<MCPEnabledPayload, QString> MCPEnabledPayload::fromJson(const QJsonObject &object)
{
    MCPEnabledPayload p;
    return Reader(object).required("enabled", p.enabled).result(p);
}

QJsonObject MCPEnabledPayload::toJson() const
{
    return Writer().set("enabled", enabled).object();
}

std::expected<MCPControlResponse, QString> MCPControlResponse::fromJson(const QJsonObject &object)
{
    MCPControlResponse r;
    return Reader(object)
        .required("ok", r.ok)
        .required("installed", r.installed)
        .required("enabled", r.enabled)
        .optional("executablePath", r.executablePath)
        .required("message", r.message)
        .result(r);
}

QJsonObject MCPControlResponse::toJson() const
{
    return Writer()
        .set("ok", ok)
        .set("installed", installed)
        .set("enabled", enabled)
        .set("executablePath", executablePath)
        .set("message", message)
        .object();
}

std::expected<HelperRelease, QString> HelperRelease::fromJson(const QJsonObject &object)
{
    HelperRelease r;
    QString url;
    auto read = Reader(object)
                    .required("schemaVersion", r.schemaVersion)
                    .required("channel", r.channel)
                    .required("version", r.version)
                    .required("publishedAt", r.publishedAt)
                    .required("downloadURL", url)
                    .required("sha256", r.sha256)
                    .required("size", r.size)
                    .required("minimumMacOSVersion", r.minimumMacOSVersion)
                    .optional("mandatory", r.mandatory)
                    .result(0);
    if (!read)
        return std::unexpected(read.error());
    r.downloadURL = QUrl(url, QUrl::StrictMode);
    if (!r.downloadURL.isValid() || url.isEmpty())
        return std::unexpected(QStringLiteral("downloadURL is not a URL"));
    return r;
}

QJsonObject HelperRelease::toJson() const
{
    return Writer()
        .set("schemaVersion", schemaVersion)
        .set("channel", channel)
        .set("version", version)
        .set("publishedAt", publishedAt)
        .set("downloadURL", downloadURL.toString())
        .set("sha256", sha256)
        .set("size", size)
        .set("minimumMacOSVersion", minimumMacOSVersion)
        .set("mandatory", mandatory)
        .object();
}

bool HelperRelease::isNewerThanInstalled(const std::optional<QString> &installedVersion) const
{
    if (!installedVersion || installedVersion->trimmed().isEmpty())
        return true;
    return quelboCompareNumericStrings(version, *installedVersion) > 0;
}

std::expected<GitHubAccount, QString> GitHubAccount::fromJson(const QJsonObject &object)
{
    GitHubAccount a;
    return Reader(object)
        .required("login", a.login)
        .required("active", a.active)
        .required("state", a.state)
        .required("gitProtocol", a.gitProtocol)
        .result(a);
}

QJsonObject GitHubAccount::toJson() const
{
    return Writer().set("login", login).set("active", active).set("state", state).set("gitProtocol", gitProtocol).object();
}

std::expected<GitHubAccountsStatus, QString> GitHubAccountsStatus::fromJson(const QJsonObject &object)
{
    GitHubAccountsStatus s;
    return Reader(object)
        .required("ok", s.ok)
        .required("cliInstalled", s.cliInstalled)
        .required("accounts", s.accounts)
        .optional("gitUserName", s.gitUserName)
        .optional("gitUserEmail", s.gitUserEmail)
        .optional("message", s.message)
        .result(s);
}

QJsonObject GitHubAccountsStatus::toJson() const
{
    return Writer()
        .set("ok", ok)
        .set("cliInstalled", cliInstalled)
        .set("accounts", accounts)
        .set("gitUserName", gitUserName)
        .set("gitUserEmail", gitUserEmail)
        .set("message", message)
        .object();
}

} // namespace QuelboHelperWire
