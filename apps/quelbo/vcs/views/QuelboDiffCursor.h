#pragma once

#include "apps/quelbo/vcs/QuelboGitDiffRow.h"

#include <QKeyCombination>
#include <QList>

#include <optional>

// The row the keyboard stands on in a side-by-side comparison, and where
// each key takes it: a line up or down, a page, the first or the last row,
// and the start of the next or the previous change (a run of changed rows).
namespace QuelboDiffCursor {

enum class Move { up, down, pageUp, pageDown, first, last, nextChange, previousChange };

// The move a key makes; none for keys the comparison leaves to others.
std::optional<Move> moveForKey(QKeyCombination key);

// The row `move` leads to from `current` (-1: none yet) among `rows`, with
// `pageRows` rows to a screenful. A change move with no change further that
// way stays where it is. -1 when there are no rows.
int moved(const QList<QuelboGitDiffRow> &rows, int current, Move move, int pageRows);

// The first row of the first change, or 0; where the keyboard starts.
int start(const QList<QuelboGitDiffRow> &rows);

} // namespace QuelboDiffCursor
