#pragma once

class QWidget;

// Where the keyboard goes in a part of the window a command has just
// shown (a panel, a dock surface, the right column): the place the user
// works in, not the first of its header's buttons.
class QuelboKeyboardEntry {
public:
    // The first of `area`'s shown, enabled Tab stops in Tab order that
    // takes typing (an editable field or text view, a terminal), else the
    // first list or tree, else the first other stop but a bare scroll
    // area, else that scroll area; none when `area` has no stop.
    static QWidget *entryOf(QWidget *area);
};
