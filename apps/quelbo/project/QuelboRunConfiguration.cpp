#include "apps/quelbo/project/QuelboRunConfiguration.h"

std::expected<QuelboRunConfiguration, QuelboJsonError> QuelboRunConfiguration::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboRunConfiguration c;
    c.id = r.required<QString>(QStringLiteral("id"));
    c.name = r.required<QString>(QStringLiteral("name"));
    c.scriptPath = r.optional<QString>(QStringLiteral("scriptPath"));
    c.scriptRelativePath = r.optional<QString>(QStringLiteral("scriptRelativePath"));
    c.moduleName = r.optional<QString>(QStringLiteral("moduleName"));
    c.workingDirectoryPath = r.optional<QString>(QStringLiteral("workingDirectoryPath"));
    c.arguments = r.requiredList<QString>(QStringLiteral("arguments"));
    c.environmentVariables = r.requiredMap<QString>(QStringLiteral("environmentVariables"));
    if (!r.ok())
        return std::unexpected(r.error());
    return c;
}

QJsonObject QuelboRunConfiguration::toJson() const
{
    return quelbo_json::Writer()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("name"), name)
        .putOptional(QStringLiteral("scriptPath"), scriptPath)
        .putOptional(QStringLiteral("scriptRelativePath"), scriptRelativePath)
        .putOptional(QStringLiteral("moduleName"), moduleName)
        .putOptional(QStringLiteral("workingDirectoryPath"), workingDirectoryPath)
        .putList(QStringLiteral("arguments"), arguments)
        .putMap(QStringLiteral("environmentVariables"), environmentVariables)
        .object();
}
