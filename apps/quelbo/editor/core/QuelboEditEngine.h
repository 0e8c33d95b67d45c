#pragma once

#include "QuelboTextRange.h"

#include <QList>
#include <QString>

// One piece of an edit over several ranges: range (in the text before the
// edit) becomes text, and the piece's selection afterwards starts
// selectedOffset units into the inserted text and is selectedLength long.
struct QuelboSelectionReplacement
{
    QuelboTextRange range;
    QString text;
    qsizetype selectedOffset = 0;
    qsizetype selectedLength = 0;
    bool operator==(const QuelboSelectionReplacement &) const = default;
};

// One piece of an undo or redo step, in the coordinates of the text it runs on.
struct QuelboUndoEdit
{
    QuelboTextRange range;
    QString replacement;
    bool operator==(const QuelboUndoEdit &) const = default;
};

// The widget-free half of the code view's multi-cursor edit engine.
namespace QuelboEditEngine {

// Sorted by location and merged: overlapping ranges, a caret inside a range
// and two carets at one place become one; ranges that only touch stay apart.
QList<QuelboTextRange> sortedMergedSelections(const QList<QuelboTextRange> &selections);

// The identifier around position p: letters, marks, digits, "_" and "$",
// stopping at surrogate units; possibly empty.
QuelboTextRange identifierRange(qsizetype p, QStringView text);

// Pieces that, applied to the edited text, give back the text before edits
// (sorted by location, not overlapping).
QList<QuelboUndoEdit> inverseEdits(const QList<QuelboUndoEdit> &edits, QStringView text);

struct Result
{
    QString text;
    QList<QuelboTextRange> selections;
};
// Applies sorted, non-overlapping pieces from the last to the first and gives
// each piece's selection in the new text.
Result applySelectionReplacements(const QString &text, const QList<QuelboSelectionReplacement> &pieces);

} // namespace QuelboEditEngine
