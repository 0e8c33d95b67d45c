#include "apps/quelbo/project/QuelboProject.h"

#include "libs/utilities/ZoLogger.h"

std::expected<QuelboProject, QuelboJsonError> QuelboProject::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboProject p;
    p.rootPath = r.optional<QString>(QStringLiteral("rootPath"));
    p.rootBookmarkID = r.optional<QString>(QStringLiteral("rootBookmarkID"));
    p.interpreterMode = r.enumWithDefault<QuelboInterpreterMode>(
        QStringLiteral("interpreterMode"), &quelboInterpreterModeFromRaw, QuelboInterpreterMode::embedded);
    p.customInterpreterPath = r.optional<QString>(QStringLiteral("customInterpreterPath"));
    p.virtualEnvironmentPath = r.optional<QString>(QStringLiteral("virtualEnvironmentPath"));
    p.lastRunConfigurationID = r.optional<QString>(QStringLiteral("lastRunConfigurationID"));
    p.runConfigurations = r.listWithDefault<QuelboRunConfiguration>(QStringLiteral("runConfigurations"));
    p.packageManagerState = r.withDefault<QuelboPackageManagerState>(QStringLiteral("packageManagerState"),
                                                                     QuelboPackageManagerState::empty());
    p.terminalWorkingDirectoryPath = r.optional<QString>(QStringLiteral("terminalWorkingDirectoryPath"));
    p.languageServerEnabled = r.withDefault<bool>(QStringLiteral("languageServerEnabled"), true);
    p.lastTaskResult = r.optional<QuelboProjectTaskRecord>(QStringLiteral("lastTaskResult"));
    p.projectTaskArguments = r.mapWithDefault<QStringList>(QStringLiteral("projectTaskArguments"));
    // A link naming a provider or service of a newer version is dropped alone,
    // so the rest of the record still loads.
    p.cloudServiceLinks = r.listDroppingItems<QuelboCloudServiceLink>(
        QStringLiteral("cloudServiceLinks"), [](const QJsonObject &link) {
            if (QuelboCloudServiceLink::hasKnownEnumValues(link))
                return true;
            ALog().xwarning(QStringLiteral("[Project] Dropped a cloud service link with an unknown provider or service: %1:%2")
                                .arg(link.value(QStringLiteral("provider")).toString(),
                                     link.value(QStringLiteral("service")).toString()));
            return false;
        });
    if (!r.ok())
        return std::unexpected(r.error());
    return p;
}

QJsonObject QuelboProject::toJson() const
{
    return quelbo_json::Writer()
        .putOptional(QStringLiteral("rootPath"), rootPath)
        .putOptional(QStringLiteral("rootBookmarkID"), rootBookmarkID)
        .put(QStringLiteral("interpreterMode"), quelboInterpreterModeRaw(interpreterMode))
        .putOptional(QStringLiteral("customInterpreterPath"), customInterpreterPath)
        .putOptional(QStringLiteral("virtualEnvironmentPath"), virtualEnvironmentPath)
        .putOptional(QStringLiteral("lastRunConfigurationID"), lastRunConfigurationID)
        .putList(QStringLiteral("runConfigurations"), runConfigurations)
        .put(QStringLiteral("packageManagerState"), packageManagerState)
        .putOptional(QStringLiteral("terminalWorkingDirectoryPath"), terminalWorkingDirectoryPath)
        .put(QStringLiteral("languageServerEnabled"), languageServerEnabled)
        .putOptional(QStringLiteral("lastTaskResult"), lastTaskResult)
        .putMap(QStringLiteral("projectTaskArguments"), projectTaskArguments)
        .putList(QStringLiteral("cloudServiceLinks"), cloudServiceLinks)
        .object();
}
