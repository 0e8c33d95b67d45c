#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The unfinished git operation a repository is in: told apart by the marker
// files git keeps in the repository's git directory. It stands until git
// finishes or aborts it, whether or not files are still conflicted.
enum class QuelboGitConflictOperation { merge, rebase, cherryPick, revert };

namespace QuelboGitConflict {
// A rebase marker wins over MERGE_HEAD, which wins over a cherry-pick and a
// revert; absent when nothing is recognised.
std::optional<QuelboGitConflictOperation> detect(const QUrl &projectRoot);
// R/.git when it is a folder, or the folder a "gitdir:" file points at.
std::optional<QUrl> gitDirectory(const QUrl &projectRoot);
// "Merge", "Rebase", "Cherry-Pick", "Revert".
QString operationName(QuelboGitConflictOperation operation);
// "Abort Merge", "Abort Rebase", …
QString abortTitle(QuelboGitConflictOperation operation);
// The git command that finishes, skips or aborts the operation ("merge",
// "rebase", "cherry-pick", "revert").
QString gitCommand(QuelboGitConflictOperation operation);
} // namespace QuelboGitConflict
