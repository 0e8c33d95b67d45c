// Where a notice beside the caret goes, with and without an open
// completion list, near the top of the screen and away from it.
#include "apps/quelbo/editor/native/QuelboCaretNoticePlace.h"

#include <gtest/gtest.h>

namespace {

TEST(CaretNoticePlaceTest, TheNoticeAndTheCompletionListNeverCoverEachOther)
{
    const QRect screen(0, 0, 1060, 760);
    const QSize notice(400, 50);
    const QRect caret(300, 300, 2, 18); // rows 300-317
    struct Case {
        const char *name;
        QRect caret;
        QRect list;
        QPoint expected;
    } cases[] = {
        {"no list: below the line", caret, {}, {300, 320}},
        {"list below: above the line", caret, {300, 318, 300, 160}, {300, 248}},
        {"list above (no room below): below the line", {300, 700, 2, 18}, {300, 540, 300, 160}, {300, 720}},
        {"list to the right, clear of the notice", caret, {720, 318, 300, 160}, {300, 320}},
        {"list below near the top: under the list", {300, 20, 2, 18}, {300, 38, 300, 160}, {300, 200}},
    };
    for (const Case &c : cases) {
        const QPoint at = QuelboCaretNoticePlace::topLeft(c.caret, notice, c.list, screen);
        EXPECT_EQ(at, c.expected) << c.name;
        EXPECT_FALSE(QRect(at, notice).intersects(c.list)) << c.name;
        EXPECT_FALSE(QRect(at, notice).intersects(c.caret)) << c.name;
    }
}

} // namespace
