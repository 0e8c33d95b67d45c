#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

    // "3.12.1 OK", "3.9 incompatible", "3.12.1, requires >=3.10" or "Requires >=3.10".
    QString shortText() const;
    // Always three lines: the requirement, the current version (or
    // `fallbackVersion` when none is known) and the verdict.
    QStringList detailLines(const QString &fallbackVersion) const;

    static std::optional<QuelboPythonRequirementStatus> make(const QuelboProjectStructure *structure,
                                                             const QString &pythonVersion);
    static std::optional<bool> matches(const QList<qint64> &version, const QString &requirement);
    static std::optional<QList<qint64>> versionComponents(const QString &text);
    static std::optional<QList<qint64>> wildcardComponents(const QString &text);
    static int compare(const QList<qint64> &a, const QList<qint64> &b);
    static std::optional<QList<qint64>> compatibleUpperBound(const QList<qint64> &version);
};
