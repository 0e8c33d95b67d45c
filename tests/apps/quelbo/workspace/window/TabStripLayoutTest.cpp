// Where the editor's tab strip stands for a given room and selection.
#include "apps/quelbo/workspace/window/QuelboTabStripLayout.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

// Checks the tab strip's arithmetic from tables of cases, without building a window or a widget.
// Each case fills an input with widths, room and the previous offset, and compares the offset,
// list button and viewport width that come back. The other tests check the two limits on a single
// tab: how wide it may grow in a given room, and when its title is cut to fit. Cases share no
// state, so each stands alone and names itself on failure.
TEST(TabStripLayout, TheSelectedTabShowsWholeAndTheListComesWithOverflow)
{
    // Five tabs of 100 with 2 between and 3 at either end: 514 wide in all.
    const QList<int> five{100, 100, 100, 100, 100};
    using Placement = QuelboTabStripLayout::Placement;
    // With the list button shown, a room of 400 leaves 400 - 24 = 376 for tabs, so the furthest
    // offset is 514 - 376 = 138. Tab 3 starts at 3 + 3 * 102 = 309 and ends at 409; with the
    // margin of 3 that is 412, hence 412 - 376 = 36. A room of exactly 514 still counts as
    // fitting.
    const struct {
        const char *what;
        QList<int> widths;
        int room;
        std::optional<int> selected;
        // The offset before placing; the expected placement holds the one after it.
        int scroll;
        Placement expected;
    } cases[] = {
        {"all fit: no list, no offset", five, 514, 4, 40, {0, false, 514}},
        {"no tabs", {}, 300, std::nullopt, 0, {0, false, 300}},
        {"the last selected: the strip's end shows", five, 400, 4, 0, {514 - 376, true, 376}},
        {"the first selected after the end was shown", five, 400, 0, 138, {0, true, 376}},
        {"a middle tab already in view keeps the offset", five, 400, 2, 100, {100, true, 376}},
        {"a middle tab to the right moves just enough", five, 400, 3, 0, {412 - 376, true, 376}},
        {"a middle tab to the left moves just enough", five, 400, 1, 300, {102, true, 376}},
        {"a tab wider than the room shows its start", {100, 600, 100}, 400, 1, 0, {102, true, 376}},
        {"an offset past the end after tabs closed is drawn back", five, 400, std::nullopt, 900, {138, true, 376}},
        {"no selection keeps the offset the user scrolled to", five, 400, std::nullopt, 50, {50, true, 376}},
        {"a room smaller than the list button", five, 10, 2, 0, {204, true, 0}},
    };
    for (const auto &c : cases) {
        QuelboTabStripLayout::Input input;
        input.tabWidths = c.widths;
        input.spacing = 2;
        input.margin = 3;
        input.room = c.room;
        input.listButtonWidth = 24;
        input.selected = c.selected;
        input.scroll = c.scroll;
        const Placement placed = QuelboTabStripLayout::place(input);
        EXPECT_EQ(placed.scroll, c.expected.scroll) << c.what;
        EXPECT_EQ(placed.showsList, c.expected.showsList) << c.what;
        EXPECT_EQ(placed.viewportWidth, c.expected.viewportWidth) << c.what;
        // The 6 is the margin on both sides. A tab of 600 in 376, or a viewport of 0, cannot show
        // whole, so those cases rely on the exact values above.
        if (c.selected && placed.showsList && c.widths[*c.selected] + 6 <= placed.viewportWidth) {
            int left = 3;
            for (int i = 0; i < *c.selected; ++i)
                left += c.widths[i] + 2;
            EXPECT_GE(left - 3, placed.scroll) << c.what << ": the selected tab starts in view";
            EXPECT_LE(left + c.widths[*c.selected] + 3, placed.scroll + placed.viewportWidth) << c.what << ": and ends in view";
        }
    }
}

// A tab is never wider than the strip shows beside the list button, so a
// long name is elided inside its tab and the close button stays in sight,
// down to the tab's own least.
TEST(TabStripLayout, ATabIsNeverWiderThanTheStrip)
{
    // A room of 100 would leave 100 - 24 - 6 = 70, so there the least width takes over.
    const struct {
        int room, expected;
    } cases[] = {
        {400, 400 - 24 - 6},
        {200, 200 - 24 - 6},
        {100, QuelboTabStripLayout::leastTabWidth},
        {0, QuelboTabStripLayout::leastTabWidth},
    };
    for (const auto &c : cases) {
        QuelboTabStripLayout::Input input;
        input.margin = 3;
        input.room = c.room;
        input.listButtonWidth = 24;
        EXPECT_EQ(QuelboTabStripLayout::mostTabWidth(input), c.expected) << c.room;
    }
}

TEST(TabStripLayout, ATabNameIsElidedOnlyWhenItDoesNotFit)
{
    // Rooms are measured with the same metrics that the title is fitted with, so the cases hold
    // whatever font the machine supplies.
    const QFontMetrics metrics(QuelboStyle::font(QuelboTextSize::body));
    const auto width = [&metrics](const char *text) { return metrics.horizontalAdvance(QString::fromLatin1(text)); };
    const struct {
        const char *title;
        int room;
        bool whole;
    } cases[] = {
        {"main.py", width("main.py"), true}, // a tab at its ideal width
        {"forecast.py", width("forecast.py") + 40, true},
        {"forecast.py", width("forecast.py") - 1, false},
        {"weekly_summary_report.py", width("weekly"), false},
        {"main.py", -5, false},
    };
    for (const auto &c : cases) {
        const QString title = QString::fromLatin1(c.title);
        const QString shown = QuelboTabStripLayout::shownTitle(title, metrics, c.room);
        if (c.whole) {
            EXPECT_EQ(shown, title) << c.title << " in " << c.room;
        } else {
            EXPECT_NE(shown, title) << c.title << " in " << c.room;
            // A negative room counts as 0, so for -5 the shown text must take no width.
            EXPECT_LE(metrics.horizontalAdvance(shown), std::max(0, c.room)) << c.title << " in " << c.room;
        }
    }
}
