/*
 * Converts a run configuration to and from JSON, with one field list serving both directions so
 * that the keys can't drift apart.
 */
#include "apps/quelbo/project/QuelboRunConfiguration.h"

// The names in quotes are the stored format: renaming a member is harmless, but renaming a key
// cuts the link to configurations already saved.
const auto quelboRunConfigurationFields = [](auto &m, auto &v) {
    m.required("id", v.id);
    m.required("name", v.name);
    m.optional("scriptPath", v.scriptPath);
    m.optional("scriptRelativePath", v.scriptRelativePath);
    m.optional("moduleName", v.moduleName);
    m.optional("workingDirectoryPath", v.workingDirectoryPath);
    m.required("arguments", v.arguments);
    m.required("environmentVariables", v.environmentVariables);
};

std::expected<QuelboRunConfiguration, QuelboJsonError> QuelboRunConfiguration::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboRunConfiguration, QuelboJsonError>(object, quelboRunConfigurationFields);
}

QJsonObject QuelboRunConfiguration::toJson() const
{
    return QuelboJson::write(*this, quelboRunConfigurationFields);
}
