#pragma once

#include <QList>
#include <QString>

#include <optional>

struct QuelboProjectStructure;

// Whether the active Python satisfies the project's declared requirement.
// Versions are compared as at most three integers.
struct QuelboPythonRequirementStatus {
    QString requirement;
    std::optional<QString> currentVersion;
    // Absent when the match could not be decided.
    std::optional<bool> matchesRequirement;

    bool operator==(const QuelboPythonRequirementStatus &) const = default;

    static std::optional<QuelboPythonRequirementStatus> make(const QuelboProjectStructure *structure,
                                                             const QString &pythonVersion);
    static std::optional<bool> matches(const QList<qint64> &version, const QString &requirement);
    static std::optional<QList<qint64>> versionComponents(const QString &text);
    static std::optional<QList<qint64>> wildcardComponents(const QString &text);
    static int compare(const QList<qint64> &a, const QList<qint64> &b);
    static std::optional<QList<qint64>> compatibleUpperBound(const QList<qint64> &version);
};
