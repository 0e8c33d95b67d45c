/*
 * Holds a project's last package search, selection and install; these are independent optionals,
 * so the texts must cope with any mix of them.
 */
#pragma once

#include "libs/utilities/QuelboJson.h"

// A project's last package-manager activity.
struct QuelboPackageManagerState {
    std::optional<QString> lastSearchQuery;
    std::optional<QString> lastSelectedPackageName;
    std::optional<QString> lastInstalledPackageName;
    // Has meaning only while lastInstalledPackageName is set; the texts ignore it otherwise.
    bool lastUsedHelper = false;
    QStringList additionalIndexURLs;

    static QuelboPackageManagerState empty() { return {}; }

    QString activityText() const;
    std::optional<QString> lastInstallText() const;
    QString detailText() const;

    static std::expected<QuelboPackageManagerState, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const QuelboPackageManagerState &) const = default;
};
