#pragma once

#include <QUrl>

#include <optional>

// The unfinished git operation that left conflicted files: told apart by the
// marker files git keeps in the repository's git directory.
enum class QuelboGitConflictOperation { merge, rebase };

namespace QuelboGitConflict {
// A rebase marker wins over MERGE_HEAD; absent when nothing is recognised.
std::optional<QuelboGitConflictOperation> detect(const QUrl &projectRoot);
// R/.git when it is a folder, or the folder a "gitdir:" file points at.
std::optional<QUrl> gitDirectory(const QUrl &projectRoot);
} // namespace QuelboGitConflict
