#pragma once

#include "libs/helper_protocol/QuelboHelperPipTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    // A reported package; one without a newer version shows its own version twice.
    static QuelboPackageEntry fromPackage(const QuelboHelperWire::PythonPackage &package);
    // One entry per reported package when the environment reported structured
    // packages, otherwise one per plain line. Order kept, nothing merged or dropped.
    static QList<QuelboPackageEntry> listed(const QList<QuelboHelperWire::PythonPackage> &pythonPackages,
                                            const QStringList &installedPackages);

    bool operator==(const QuelboPackageEntry &) const = default;
};
