#include "apps/quelbo/project/QuelboProjectEnvironmentReply.h"

std::expected<QuelboProjectEnvironmentReply, QuelboJsonError>
QuelboProjectEnvironmentReply::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboProjectEnvironmentReply e;
    e.virtualEnvironment = r.optional<QString>(QStringLiteral("virtualEnvironment"));
    e.pythonExecutable = r.required<QString>(QStringLiteral("pythonExecutable"));
    e.venvExists = r.required<bool>(QStringLiteral("venvExists"));
    e.pythonVersion = r.optional<QString>(QStringLiteral("pythonVersion"));
    e.installedPackages = r.optionalList<QString>(QStringLiteral("installedPackages"));
    const QJsonValue variables = object.value(QStringLiteral("runEnvironmentVariables"));
    if (!variables.isUndefined() && !variables.isNull())
        e.runEnvironmentVariables = r.mapWithDefault<QString>(QStringLiteral("runEnvironmentVariables"));
    if (!r.ok())
        return std::unexpected(r.error());
    return e;
}
