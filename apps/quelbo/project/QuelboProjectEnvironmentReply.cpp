/*
 * Reads the environment reply from JSON through one field list, handing back either the filled
 * struct or the JSON error.
 */
#include "apps/quelbo/project/QuelboProjectEnvironmentReply.h"

std::expected<QuelboProjectEnvironmentReply, QuelboJsonError>
QuelboProjectEnvironmentReply::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboProjectEnvironmentReply, QuelboJsonError>(object, [](auto &m, auto &v) {
        m.optional("virtualEnvironment", v.virtualEnvironment);
        m.required("pythonExecutable", v.pythonExecutable);
        m.required("venvExists", v.venvExists);
        m.optional("pythonVersion", v.pythonVersion);
        // Being optional, this can tell a list that was not given from an empty one.
        m.optional("installedPackages", v.installedPackages);
        m.optional("runEnvironmentVariables", v.runEnvironmentVariables);
    });
}
