#pragma once

#include <QList>
#include <QString>

#include <optional>

class QFontMetrics;

// Where the editor's tab strip stands: how far it is scrolled and whether the
// list of all tabs is offered beside it. A pure function of the tabs' widths
// and the room the strip has, so the selected tab is never left under the
// controls that follow the strip.
class QuelboTabStripLayout {
public:
    struct Input {
        QList<int> tabWidths;
        int spacing = 0;         // between two tabs
        int margin = 0;          // before the first tab and after the last
        int room = 0;            // the width the strip and the list button share
        int listButtonWidth = 0; // the list button with its gap, taken from the room when shown
        std::optional<int> selected;
        int scroll = 0; // the strip's offset now
    };
    struct Placement {
        int scroll = 0;
        bool showsList = false;
        int viewportWidth = 0; // the width the tabs are seen through
        bool operator==(const Placement &) const = default;
    };

    QuelboTabStripLayout() = delete;

    // Tabs that fit stand unscrolled without the list. Otherwise the list is
    // shown and the offset moves as little as it must to show the selected
    // tab whole (its start, for a tab wider than the room), never past the
    // strip's ends.
    static Placement place(const Input &input);
    // The widest a tab may be: what the strip shows beside the list button,
    // less its margins, so a tab with a long name is never wider than the
    // strip and never narrower than `leastTabWidth` (its symbol, a few
    // letters and its close button).
    static constexpr int leastTabWidth = 96;
    static int mostTabWidth(const Input &input);
    // A tab's name as drawn in `room` pixels: whole when it fits (the font's
    // own eliding cuts a name that fills its room exactly, as a tab at its
    // ideal width does), else elided in the middle.
    static QString shownTitle(const QString &title, const QFontMetrics &metrics, int room);
};
