#include "QuelboNavigationLocation.h"

#include "QuelboWorkspaceJson.h"

#include "apps/quelbo/project/QuelboJsonFields.h"

std::expected<QuelboNavigationLocation, QString> QuelboNavigationLocation::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader reader(object);
    QuelboNavigationLocation location;
    location.relativePath = reader.required<QString>(QStringLiteral("relativePath"));
    location.line = reader.required<int>(QStringLiteral("line"));
    location.column = reader.required<int>(QStringLiteral("column"));
    if (!reader.ok())
        return std::unexpected(reader.error().message);
    return location;
}

QJsonObject QuelboNavigationLocation::toJson() const
{
    quelbo_json::Writer writer;
    writer.put(QStringLiteral("relativePath"), relativePath)
        .put(QStringLiteral("line"), double(line))
        .put(QStringLiteral("column"), double(column));
    return writer.object();
}

std::expected<QList<QuelboNavigationLocation>, QString> QuelboNavigationLocation::listFromJson(const QJsonArray &array)
{
    return QuelboWorkspaceJson::decodeList<QuelboNavigationLocation>(array);
}

QJsonArray QuelboNavigationLocation::listToJson(const QList<QuelboNavigationLocation> &locations)
{
    return QuelboWorkspaceJson::encodeList(locations);
}
