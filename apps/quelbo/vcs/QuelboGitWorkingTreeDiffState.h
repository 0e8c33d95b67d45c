#pragma once

#include "QuelboGitWorkingTreeDiff.h"
#include "QuelboPaneState.h"

// The state of the working-tree diff pane; `loaded` carries the diff.
struct QuelboGitWorkingTreeDiffState : QuelboPaneState<QuelboGitWorkingTreeDiffState, QuelboGitWorkingTreeDiff> {
    using Loaded = QuelboGitWorkingTreeDiff;
};
