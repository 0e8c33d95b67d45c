#include "libs/helper_protocol/QuelboGitHubAccountTypes.h"
#include <QUrl>
#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperMaintenanceTypes.h"
#include "libs/helper_protocol/QuelboHelperReleaseTypes.h"
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"

namespace QuelboHelperWire {

const auto helperStatusFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.optional("version", v.version);
    m.optional("authenticated", v.authenticated);
    m.optional("mcpAvailable", v.mcpAvailable);
    m.optional("mcpInstalled", v.mcpInstalled);
    m.optional("mcpEnabled", v.mcpEnabled);
    m.optional("mcpExecutablePath", v.mcpExecutablePath);
};

std::expected<HelperStatus, QString> HelperStatus::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<HelperStatus>(object, helperStatusFields);
}

QJsonObject HelperStatus::toJson() const
{
    return QuelboJson::write(*this, helperStatusFields);
}

const auto helperTechnicalStatusFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("version", v.version);
    m.required("serviceIdentifier", v.serviceIdentifier);
    m.required("transport", v.transport);
    m.required("processIdentifier", v.processIdentifier);
    m.required("uptimeSeconds", v.uptimeSeconds);
    m.required("activeProcessCount", v.activeProcessCount);
    m.required("queuedCancellationCount", v.queuedCancellationCount);
    m.required("terminalSessionCount", v.terminalSessionCount);
    m.required("terminalSessionLimit", v.terminalSessionLimit);
    m.required("gitCommandChannel", v.gitCommandChannel);
    m.required("outputLimitBytes", v.outputLimitBytes);
};

std::expected<HelperTechnicalStatus, QString> HelperTechnicalStatus::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<HelperTechnicalStatus>(object, helperTechnicalStatusFields);
}

QJsonObject HelperTechnicalStatus::toJson() const
{
    return QuelboJson::write(*this, helperTechnicalStatusFields);
}

const auto helperUninstallResponseFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("message", v.message);
};

std::expected<HelperUninstallResponse, QString> HelperUninstallResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<HelperUninstallResponse>(object, helperUninstallResponseFields);
}

QJsonObject HelperUninstallResponse::toJson() const
{
    return QuelboJson::write(*this, helperUninstallResponseFields);
}

const auto helperRestartResponseFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("message", v.message);
};

std::expected<HelperRestartResponse, QString> HelperRestartResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<HelperRestartResponse>(object, helperRestartResponseFields);
}

QJsonObject HelperRestartResponse::toJson() const
{
    return QuelboJson::write(*this, helperRestartResponseFields);
}

const auto mcpEnabledPayloadFields = [](auto &m, auto &v) {
    m.required("enabled", v.enabled);
};

std::expected<MCPEnabledPayload, QString> MCPEnabledPayload::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<MCPEnabledPayload>(object, mcpEnabledPayloadFields);
}

QJsonObject MCPEnabledPayload::toJson() const
{
    return QuelboJson::write(*this, mcpEnabledPayloadFields);
}

const auto mcpControlResponseFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("installed", v.installed);
    m.required("enabled", v.enabled);
    m.optional("executablePath", v.executablePath);
    m.required("message", v.message);
};

std::expected<MCPControlResponse, QString> MCPControlResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<MCPControlResponse>(object, mcpControlResponseFields);
}

QJsonObject MCPControlResponse::toJson() const
{
    return QuelboJson::write(*this, mcpControlResponseFields);
}

// The download address: a non-empty, strictly valid URL.
struct StrictURL {
    bool read(const QJsonValue &value, QUrl &out, QString &why) const
    {
        if (!value.isString())
            return false;
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (value.toString().isEmpty() || !url.isValid()) {
            why = QStringLiteral("not a URL");
            return false;
        }
        out = url;
        return true;
    }
    QJsonValue write(const QUrl &url) const { return url.toString(); }
};

const auto helperReleaseFields = [](auto &m, auto &v) {
    m.required("schemaVersion", v.schemaVersion);
    m.required("channel", v.channel);
    m.required("version", v.version);
    m.required("publishedAt", v.publishedAt);
    m.required("downloadURL", v.downloadURL, StrictURL{});
    m.required("sha256", v.sha256);
    m.required("size", v.size);
    m.required("minimumMacOSVersion", v.minimumMacOSVersion);
    m.optional("mandatory", v.mandatory);
};

std::expected<HelperRelease, QString> HelperRelease::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<HelperRelease>(object, helperReleaseFields);
}

QJsonObject HelperRelease::toJson() const
{
    return QuelboJson::write(*this, helperReleaseFields);
}

bool HelperRelease::isNewerThanInstalled(const std::optional<QString> &installedVersion) const
{
    if (!installedVersion || installedVersion->trimmed().isEmpty())
        return true;
    return quelboCompareNumericStrings(version, *installedVersion) > 0;
}

const auto gitHubAccountFields = [](auto &m, auto &v) {
    m.required("login", v.login);
    m.required("active", v.active);
    m.required("state", v.state);
    m.required("gitProtocol", v.gitProtocol);
};

std::expected<GitHubAccount, QString> GitHubAccount::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<GitHubAccount>(object, gitHubAccountFields);
}

QJsonObject GitHubAccount::toJson() const
{
    return QuelboJson::write(*this, gitHubAccountFields);
}

const auto gitHubAccountsStatusFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("cliInstalled", v.cliInstalled);
    m.required("accounts", v.accounts);
    m.optional("gitUserName", v.gitUserName);
    m.optional("gitUserEmail", v.gitUserEmail);
    m.optional("message", v.message);
};

std::expected<GitHubAccountsStatus, QString> GitHubAccountsStatus::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<GitHubAccountsStatus>(object, gitHubAccountsStatusFields);
}

QJsonObject GitHubAccountsStatus::toJson() const
{
    return QuelboJson::write(*this, gitHubAccountsStatusFields);
}

} // namespace QuelboHelperWire
