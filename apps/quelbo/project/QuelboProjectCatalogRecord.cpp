#include "apps/quelbo/project/QuelboProjectCatalogRecord.h"

std::expected<QuelboProjectCatalogRecord, QuelboJsonError> QuelboProjectCatalogRecord::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboProjectCatalogRecord c;
    c.projectInstanceID = r.required<QString>(QStringLiteral("projectInstanceID"));
    c.bookmarkID = r.required<QString>(QStringLiteral("bookmarkID"));
    c.displayName = r.required<QString>(QStringLiteral("displayName"));
    c.lastKnownPath = r.required<QString>(QStringLiteral("lastKnownPath"));
    c.lastOpenedAt = r.requiredIsoDate(QStringLiteral("lastOpenedAt"));
    c.isBookmarked = r.required<bool>(QStringLiteral("isBookmarked"));
    if (!r.ok())
        return std::unexpected(r.error());
    return c;
}

QJsonObject QuelboProjectCatalogRecord::toJson() const
{
    return quelbo_json::Writer()
        .put(QStringLiteral("projectInstanceID"), projectInstanceID)
        .put(QStringLiteral("bookmarkID"), bookmarkID)
        .put(QStringLiteral("displayName"), displayName)
        .put(QStringLiteral("lastKnownPath"), lastKnownPath)
        .putIsoDate(QStringLiteral("lastOpenedAt"), lastOpenedAt)
        .put(QStringLiteral("isBookmarked"), isBookmarked)
        .object();
}

std::expected<QuelboProjectCatalogDocument, QuelboJsonError> QuelboProjectCatalogDocument::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboProjectCatalogDocument d;
    d.schemaVersion = r.required<int>(QStringLiteral("schemaVersion"));
    d.projects = r.requiredList<QuelboProjectCatalogRecord>(QStringLiteral("projects"));
    if (!r.ok())
        return std::unexpected(r.error());
    return d;
}

QJsonObject QuelboProjectCatalogDocument::toJson() const
{
    return quelbo_json::Writer()
        .put(QStringLiteral("schemaVersion"), schemaVersion)
        .putList(QStringLiteral("projects"), projects)
        .object();
}
