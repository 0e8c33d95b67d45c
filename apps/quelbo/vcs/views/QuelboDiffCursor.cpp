/*
 * Turns key presses into moves and moves into row numbers for a side-by-side comparison. A caller
 * first asks moveForKey() for the move, then passes it to moved() with the current row. The
 * functions keep no state, so the caller holds the row between presses.
 */
#include "QuelboDiffCursor.h"

#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"

#include <QKeySequence>

#include <algorithm>

namespace {

// Either side is enough, so a row changed on one side only still belongs to a change.
bool changed(const QuelboGitDiffRow &row) { return row.originalChanged || row.workingChanged; }

// A change starts on a changed row whose row above is unchanged.
bool startsChange(const QList<QuelboGitDiffRow> &rows, int index)
{
    return changed(rows.at(index)) && (index == 0 || !changed(rows.at(index - 1)));
}

} // namespace

namespace QuelboDiffCursor {

std::optional<Move> moveForKey(QKeyCombination key)
{
    // Keys on the numeric pad carry an extra modifier; dropping it lets them match the same
    // shortcuts and cases as the main keys.
    const QKeyCombination pressed(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
    const QKeySequence sequence(pressed);
    // The two change shortcuts are compared before the modifier test below, so they may use
    // modifiers that the plain movement keys refuse.
    if (sequence == QuelboKeymap::sequence(QuelboShortcutID::comparisonNextChange))
        return Move::nextChange;
    if (sequence == QuelboKeymap::sequence(QuelboShortcutID::comparisonPreviousChange))
        return Move::previousChange;
    const Qt::KeyboardModifiers modifiers = pressed.keyboardModifiers();
    // Shift, Alt or a combination of modifiers leaves the key to others; Control alone is accepted
    // and moves just as the bare key does.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
        return std::nullopt;
    switch (pressed.key()) {
    case Qt::Key_Up: return Move::up;
    case Qt::Key_Down: return Move::down;
    case Qt::Key_PageUp: return Move::pageUp;
    case Qt::Key_PageDown: return Move::pageDown;
    case Qt::Key_Home: return Move::first;
    case Qt::Key_End: return Move::last;
    default: return std::nullopt;
    }
}

int start(const QList<QuelboGitDiffRow> &rows)
{
    for (int index = 0; index < rows.size(); ++index)
        if (changed(rows.at(index)))
            return index;
    // An empty list also ends here with 0, which is no valid row; moved() deals with that case
    // before it calls this.
    return 0;
}

int moved(const QList<QuelboGitDiffRow> &rows, int current, Move move, int pageRows)
{
    const int count = int(rows.size());
    if (count == 0)
        return -1;
    // With no valid current row, first and last still go to the ends, and any other move lands on
    // the first change.
    if (current < 0 || current >= count)
        return move == Move::last ? count - 1 : move == Move::first ? 0 : start(rows);
    // A page counts as at least one row, so the page keys still move when the view reports no full
    // row.
    const int page = std::max(1, pageRows);
    switch (move) {
    case Move::up: return std::max(0, current - 1);
    case Move::down: return std::min(count - 1, current + 1);
    case Move::pageUp: return std::max(0, current - page);
    case Move::pageDown: return std::min(count - 1, current + page);
    case Move::first: return 0;
    case Move::last: return count - 1;
    case Move::nextChange:
        // Rows further down the same change are not starts and are passed over. With rows 2, 3, 4
        // and 8 changed, row 3 leads on to 8 and back to 2, and from 8 the next change stays at 8.
        for (int index = current + 1; index < count; ++index)
            if (startsChange(rows, index))
                return index;
        return current;
    case Move::previousChange:
        // From inside a change, first to its own start.
        for (int index = current - 1; index >= 0; --index)
            if (startsChange(rows, index))
                return index;
        return current;
    }
    return current;
}

} // namespace QuelboDiffCursor
