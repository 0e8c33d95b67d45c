/*
 * Reads and writes the project record through one field list used in both directions. None of its
 * keys is registered as required, and the fallbacks repeat the member defaults in the struct.
 * Cloud service links pass a filter on reading, which drops single links instead of failing the
 * record.
 */
#include "apps/quelbo/project/QuelboProject.h"

#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/project/QuelboProjectLogging.h"

namespace {

// A link naming a provider or service of a newer version is dropped alone,
// so the rest of the record still loads.
bool acceptCloudServiceLink(const QJsonObject &link)
{
    if (QuelboCloudServiceLink::hasKnownEnumValues(link))
        return true;
    // toString() gives an empty text for a missing or non-text value, so such a link can still be
    // logged.
    ALog(quelboProjectLog()).warning(QStringLiteral("[Project] Dropped a cloud service link with an unknown provider or service: %1:%2")
                        .arg(link.value(QStringLiteral("provider")).toString(),
                             link.value(QStringLiteral("service")).toString()));
    return false;
}

// A new member has to be listed here as well; otherwise it is lost on saving, although operator==
// still compares it.
const auto projectFields = [](auto &m, auto &v) {
    m.optional("rootPath", v.rootPath);
    m.optional("rootBookmarkID", v.rootBookmarkID);
    // The mode is stored by name, so both conversions are passed: the first for writing, the
    // second for reading.
    m.withDefault("interpreterMode", v.interpreterMode, QuelboInterpreterMode::embedded,
                  QuelboJson::enumeration(&quelboInterpreterModeRaw, &quelboInterpreterModeFromRaw));
    m.optional("customInterpreterPath", v.customInterpreterPath);
    m.optional("virtualEnvironmentPath", v.virtualEnvironmentPath);
    m.optional("lastRunConfigurationID", v.lastRunConfigurationID);
    m.withDefault("runConfigurations", v.runConfigurations, {});
    m.withDefault("packageManagerState", v.packageManagerState, QuelboPackageManagerState::empty());
    m.optional("terminalWorkingDirectoryPath", v.terminalWorkingDirectoryPath);
    m.withDefault("languageServerEnabled", v.languageServerEnabled, true);
    m.optional("lastTaskResult", v.lastTaskResult);
    m.withDefault("projectTaskArguments", v.projectTaskArguments, {});
    m.listDroppingItems("cloudServiceLinks", v.cloudServiceLinks, &acceptCloudServiceLink);
};

} // namespace

std::expected<QuelboProject, QuelboJsonError> QuelboProject::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboProject, QuelboJsonError>(object, projectFields);
}

QJsonObject QuelboProject::toJson() const
{
    return QuelboJson::write(*this, projectFields);
}
