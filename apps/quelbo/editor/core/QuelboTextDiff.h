#pragma once

#include "QuelboEditEngine.h"

#include <QList>
#include <QStringView>

namespace QuelboTextDiff {

// The edits that turn `before` into `after` touching the least text: the
// lines that differ (a line diff of the two), each run of changed lines one
// edit trimmed to the characters that differ. Sorted by location, apart, in
// the coordinates of `before`; none for equal texts. Texts that differ in
// more than `maxChangedLines` lines become one edit over the changed middle.
QList<QuelboUndoEdit> smallestEdits(QStringView before, QStringView after, qsizetype maxChangedLines = 2000);

// The text after applying `edits` (as smallestEdits gives them) to `text`.
QString applied(QStringView text, const QList<QuelboUndoEdit> &edits);

} // namespace QuelboTextDiff
