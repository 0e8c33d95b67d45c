#pragma once

#include <QStringList>

#include <optional>

struct QuelboProjectStructure;

// How many declared dependencies the project environment has installed.
struct QuelboDependencyStatus {
    qint64 declaredCount = 0;
    qint64 installedCount = 0;
    // The declared texts as written, in declaration order.
    QStringList missingDependencies;

    bool operator==(const QuelboDependencyStatus &) const = default;

    // "None declared", or "3/4 installed"; with nothing missing every
    // declared dependency counts as installed.
    QString summaryText() const;

    static std::optional<QuelboDependencyStatus> make(const QuelboProjectStructure *structure,
                                                      const QStringList &installedPackages);
};
