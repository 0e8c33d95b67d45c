#pragma once

#include "apps/quelbo/workspace/model/QuelboBookmark.h"
#include "apps/quelbo/workspace/model/QuelboConfiguredExecution.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>

// What the debug surface's shell is given for the interactive pdb
// fallback: the command line that starts the program under pdb, then one
// "break" line per breakpoint and a first "continue", each ended by a
// carriage return.
namespace QuelboPdbLaunch {

struct LaunchText {
    QString text;
    QStringList skippedNames; // environment names that are not variable names, left out
};

// printf of the program's begin marker, then env [NAME='value' ...]
// 'python' -m pdb 'target' 'arg' ...; break lines
// name the canonical path of each breakpoint's file. Paths with a carriage
// return or a line feed are refused: pdb reads one command per line. The
// interpreter's own variables (the bundled runtime's) lead the assignments.
std::expected<LaunchText, QString> launchText(const QuelboConfiguredExecution &execution, const QString &interpreterPath,
                                              const QUrl &projectURL, const QList<QuelboBookmark> &breakpoints,
                                              const QMap<QString, QString> &interpreterVariables = {});

// The file's path with symbolic links and relative components resolved;
// the path as it stands when it cannot be resolved (a deleted file).
QString canonicalFilePath(const QUrl &fileURL);

} // namespace QuelboPdbLaunch
