#pragma once

#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"
#include "libs/helper_protocol/QuelboGitChange.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// The decisions of the Git side that need no Helper: how a status reply
// becomes the commit selection, the status sentence, which changes a commit
// stages, and the file reads around them.
namespace QuelboGitStatusRules {

// The last component of a path read as a file path ("src/app/main.py" gives "main.py").
QString lastPathComponent(const QString &path);
// The file as UTF-8 text; an unreadable file or invalid bytes give the
// sentence that says so, nothing is replaced.
std::expected<QString, QString> readUTF8File(const QString &path);

// Staged: not conflicted, and a first column that is neither blank nor "?".
bool isStagedChange(const QuelboHelperWire::GitChange &change);
// Staged, and changed again in the working tree since ("MM", "AM"): a commit
// of it takes only the staged part.
bool isPartlyStaged(const QuelboHelperWire::GitChange &change);
struct GitStatusPublication {
    QSet<QString> selectedPaths;
    QStringList changedPaths;  // in reply order, duplicates kept
    QStringList conflictPaths; // distinct, ascending
};
// What a status reply publishes, given the selection before it.
GitStatusPublication gitStatusPublication(const QList<QuelboHelperWire::GitChange> &changes,
                                          const QSet<QString> &previousSelection);
// The status sentence; a merge, rebase, cherry-pick or revert still in
// progress is named once its conflicts are resolved, with what finishes it.
QString gitStatusSummary(qsizetype conflictCount, qsizetype changeCount,
                         std::optional<QuelboGitConflictOperation> operation = std::nullopt);
// What the banner of an operation in progress tells the user to do next.
QString gitOperationHint(QuelboGitConflictOperation operation, qsizetype conflictCount);
// The 1-based line of the first conflict marker git writes ("<<<<<<<",
// "|||||||", "=======" or ">>>>>>>" starting a line), if the text holds one.
std::optional<qsizetype> firstConflictMarkerLine(const QString &text);
// The paths a commit of the chosen changes takes: each chosen change's
// path, and the old path of a chosen rename, so both sides go in.
QStringList gitCommitPaths(const QList<QuelboHelperWire::GitChange> &changes, const QSet<QString> &selection);
// The change of a project-relative path: exact match on path or original
// path first, then the same ignoring case.
std::optional<QuelboHelperWire::GitChange> gitChangeForPath(const QList<QuelboHelperWire::GitChange> &changes,
                                                            const QString &relativePath);
// The "select all" of the commit panel: every change that is not conflicted.
QSet<QString> selectableGitPaths(const QList<QuelboHelperWire::GitChange> &changes);

} // namespace QuelboGitStatusRules
