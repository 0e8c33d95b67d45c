/*
 * Maps catalog records, and the document that lists them, to and from JSON, with one field list
 * per type for both directions. Unlike the project record, every key here is required.
 */
#include "apps/quelbo/project/QuelboProjectCatalogRecord.h"

// Adding a required key makes catalogs written without it undecodable, and the store then starts
// from an empty one.
const auto quelboProjectCatalogRecordFields = [](auto &m, auto &v) {
    m.required("projectInstanceID", v.projectInstanceID);
    m.required("bookmarkID", v.bookmarkID);
    m.required("displayName", v.displayName);
    m.required("lastKnownPath", v.lastKnownPath);
    m.required("lastOpenedAt", v.lastOpenedAt, QuelboJson::isoDate);
    m.required("isBookmarked", v.isBookmarked);
};

std::expected<QuelboProjectCatalogRecord, QuelboJsonError> QuelboProjectCatalogRecord::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboProjectCatalogRecord, QuelboJsonError>(object, quelboProjectCatalogRecordFields);
}

QJsonObject QuelboProjectCatalogRecord::toJson() const
{
    return QuelboJson::write(*this, quelboProjectCatalogRecordFields);
}

const auto quelboProjectCatalogDocumentFields = [](auto &m, auto &v) {
    // Only carried here; the store's load decides which versions it accepts.
    m.required("schemaVersion", v.schemaVersion);
    m.required("projects", v.projects);
};

std::expected<QuelboProjectCatalogDocument, QuelboJsonError> QuelboProjectCatalogDocument::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboProjectCatalogDocument, QuelboJsonError>(object, quelboProjectCatalogDocumentFields);
}

QJsonObject QuelboProjectCatalogDocument::toJson() const
{
    return QuelboJson::write(*this, quelboProjectCatalogDocumentFields);
}
