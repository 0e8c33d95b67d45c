#pragma once

#include "QuelboEditEngine.h"
#include "QuelboLineCommands.h"

#include <QList>

// What the code view does with one keystroke that changes text.
struct QuelboTypingAction
{
    enum class Kind {
        nothing,         // the key changes nothing
        platform,        // the view's own handling of the key (plain deletion)
        change,          // one change through the ordinary change path, then `change.selection`
        replacements,    // pieces applied as one step by the edit engine, restoring cursors on undo
        moveSelections,  // only the selections move, to `selections`
    };

    Kind kind = Kind::nothing;
    QuelboTextChange change;
    QList<QuelboSelectionReplacement> replacements;
    QList<QuelboTextRange> selections;

    bool operator==(const QuelboTypingAction &) const = default;
};
