#pragma once

#include <QString>

#include <optional>

// One installed package of an environment as a row of the packages list.
struct QuelboPackageEntry {
    QString id; // the line it came from, unchanged
    QString name;
    std::optional<QString> installedVersion;
    std::optional<QString> latestVersion;

    // A line of a plain package list: "name version" (split at the first
    // space when a number follows it) or "name-version" (split at the last
    // hyphen when a number follows it); anything else is all name.
    static QuelboPackageEntry fromLine(const QString &line);

    bool operator==(const QuelboPackageEntry &) const = default;
};
