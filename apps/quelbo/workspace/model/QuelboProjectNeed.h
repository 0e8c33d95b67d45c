#pragma once

#include <QString>
#include <QStringList>

// The first prerequisite an action (run, tests, coverage, profiler, a
// project task) still lacks, with the texts the recovery card shows.
struct QuelboProjectNeed {
    enum class Kind { helper, dependencies, tool, environment };

    Kind kind = Kind::environment;
    QString feature;          // helper: what needs the Helper
    QStringList dependencies; // dependencies: missing names, in the order found
    QString package;          // tool: the package to install
    QString displayName;      // tool: its name for people

    static QuelboProjectNeed helper(const QString &feature) { return {Kind::helper, feature, {}, {}, {}}; }
    static QuelboProjectNeed missingDependencies(const QStringList &names) { return {Kind::dependencies, {}, names, {}, {}}; }
    static QuelboProjectNeed tool(const QString &package, const QString &displayName)
    {
        return {Kind::tool, {}, {}, package, displayName};
    }
    static QuelboProjectNeed environment() { return {}; }

    QString title() const;
    QString message() const;

    bool operator==(const QuelboProjectNeed &) const = default;
};
