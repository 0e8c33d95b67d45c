#pragma once

#include "libs/helper_protocol/QuelboGitChange.h"

#include <QList>
#include <QUrl>

#include <optional>

using GitChange = QuelboHelperWire::GitChange;

// The project tree's view of the working tree's Git changes.
namespace QuelboProjectGit {

// An unmerged entry: the status holds "U", or is "AA" or "DD".
bool isConflicted(const GitChange &change);
// The change of a file: the first whose path or original path equals the
// file's project-relative path exactly, else the first equal ignoring case.
std::optional<GitChange> change(const QList<GitChange> &changes, const QUrl &projectURL, const QUrl &fileURL);

} // namespace QuelboProjectGit
