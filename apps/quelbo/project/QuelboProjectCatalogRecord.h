/*
 * Describes the project catalog: a versioned document holding a list of project records, both
 * comparable and convertible to JSON.
 */
#pragma once

#include "libs/utilities/QuelboJson.h"

// One known project of the catalog. Dates are ISO-8601 texts in the file.
struct QuelboProjectCatalogRecord {
    QString projectInstanceID;
    QString bookmarkID;
    QString displayName;
    QString lastKnownPath;
    QDateTime lastOpenedAt;
    // Cleared instead of deleting the record, so the project keeps its entry but leaves the
    // bookmarked list.
    bool isBookmarked = true;

    static std::expected<QuelboProjectCatalogRecord, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const QuelboProjectCatalogRecord &) const = default;
};

struct QuelboProjectCatalogDocument {
    // The store's load refuses 2 and above.
    int schemaVersion = 1;
    QList<QuelboProjectCatalogRecord> projects;

    static std::expected<QuelboProjectCatalogDocument, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const QuelboProjectCatalogDocument &) const = default;
};
