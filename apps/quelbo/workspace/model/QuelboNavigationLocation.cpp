/*
 * Converts file locations to and from JSON, singly or as lists, with a failed read returned as an
 * error string.
 */
#include "QuelboNavigationLocation.h"

#include "libs/utilities/QuelboJson.h"

// Reading and writing share this one table, so a changed key affects both, and text stored under
// the old key no longer reads.
const auto navigationLocationFields = [](auto &m, auto &v) {
    m.required("relativePath", v.relativePath);
    m.required("line", v.line);
    m.required("column", v.column);
};

std::expected<QuelboNavigationLocation, QString> QuelboNavigationLocation::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboNavigationLocation>(object, navigationLocationFields);
}

QJsonObject QuelboNavigationLocation::toJson() const
{
    return QuelboJson::write(*this, navigationLocationFields);
}

std::expected<QList<QuelboNavigationLocation>, QString> QuelboNavigationLocation::listFromJson(const QJsonArray &array)
{
    return QuelboJson::decodeList<QuelboNavigationLocation>(array);
}

QJsonArray QuelboNavigationLocation::listToJson(const QList<QuelboNavigationLocation> &locations)
{
    return QuelboJson::encodeList(locations);
}
