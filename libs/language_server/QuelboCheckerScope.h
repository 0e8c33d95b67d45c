#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>

// How far the checker reaches in a project. A project that configures the
// checker itself (its own pyrightconfig.json or [tool.pyright]) gets exactly
// what it asked for; any other is checked only for what is certain, because
// the checker's default strictness calls correct code of untyped libraries
// (numpy, pandas, matplotlib) wrong. The rule lives in the toolchain's
// checker-limits.json, which the language request script reads too, so the
// live marks and the checks run on the command line always agree.
class QuelboCheckerScope {
public:
    // The rule from the toolchain's checker-limits.json.
    static std::expected<QuelboCheckerScope, QString> load(const QString &rulePath);

    bool projectConfiguresChecker(const QString &projectPath) const;

    // The configuration file that limits a command-line check of the
    // project as the live marks are limited. It is written outside the
    // project, so it names the project as its root and keeps the checker's
    // usual exclusions and `src` search folder there.
    QByteArray limitedConfiguration(const QString &projectPath, const QString &configurationFolder) const;

    // The arguments that scope a command-line check: none for a project
    // that configures the checker, else "-p" and a limiting configuration
    // written into `scratchFolder` (which must outlive the check).
    std::expected<QStringList, QString> commandLine(const QString &projectPath, const QString &scratchFolder) const;

private:
    QStringList configurationFiles_;
    QStringList pyprojectTables_;
    QJsonObject limits_;
};
