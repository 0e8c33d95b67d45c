/*
 * Checks that the difference between two texts comes out as few small edits that rebuild the new
 * text. A table fixes the exact edits for short texts; a longer text compares the full line search
 * with a limited one. Both tests also apply the edits to the old text, so wrong offsets show up.
 */
#include "apps/quelbo/editor/core/QuelboTextDiff.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    QString before;
    QString after;
    // The edits as (location, removed length, inserted text).
    QList<QuelboUndoEdit> edits;
};

} // namespace

TEST(TextDiffTest, EditsTouchOnlyWhatDiffers)
{
    const QString code = "def f(a,b):\n    return a+b\n\n\nx = f(1,2)\n";
    const QString formatted = "def f(a, b):\n    return a + b\n\n\nx = f(1, 2)\n";
    // Locations refer to the old text, even after earlier edits: in the formatter row the second
    // edit stays at 37 although the first one lengthens the text. The emoji pair shares its first
    // UTF-16 unit, yet both units are replaced.
    const QList<Case> cases = {
        {"equal", code, code, {}},
        {"one character in one line", "a\nbc\nd\n", "a\nbx\nd\n", {{{3, 1}, "x"}}},
        {"a line inserted", "a\nc\n", "a\nb\nc\n", {{{2, 0}, "b\n"}}},
        {"a line removed", "a\nb\nc\n", "a\nc\n", {{{2, 2}, ""}}},
        {"the last line feed added", "a\nb", "a\nb\n", {{{3, 0}, "\n"}}},
        {"from nothing", "", "x\n", {{{0, 0}, "x\n"}}},
        {"to nothing", "x\ny\n", "", {{{0, 4}, ""}}},
        // Neighbouring changed lines are one edit; lines apart are two.
        {"a formatter's changes", code, formatted, {{{8, 17}, " b):\n    return a + "}, {{37, 0}, " "}}},
        {"lines moved apart", "a\nb\nc\nd\ne\n", "a\nX\nc\nd\nY\n", {{{2, 1}, "X"}, {{8, 1}, "Y"}}},
        {"a surrogate pair kept whole", QString::fromUtf8("\xF0\x9F\x98\x80\n"), QString::fromUtf8("\xF0\x9F\x98\x81\n"),
         {{{0, 2}, QString::fromUtf8("\xF0\x9F\x98\x81")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto edits = QuelboTextDiff::smallestEdits(c.before, c.after);
        EXPECT_EQ(edits, c.edits);
        EXPECT_EQ(QuelboTextDiff::applied(c.before, edits), c.after);
    }
}

TEST(TextDiffTest, ManyChangesStillGiveTheNewText)
{
    // Every other line changed, beyond the limit of the line search: one
    // edit over the changed middle, which still gives the new text.
    QString before;
    QString after;
    for (int i = 0; i < 300; ++i) {
        before += QString("line %1\n").arg(i);
        // The odd lines change, which makes 150 separate edits.
        after += i % 2 ? QString("line %1 changed\n").arg(i) : QString("line %1\n").arg(i);
    }
    before = "head\n" + before + "tail\n";
    after = "head\n" + after + "tail\n";
    const auto searched = QuelboTextDiff::smallestEdits(before, after);
    EXPECT_EQ(searched.size(), 150);
    EXPECT_EQ(QuelboTextDiff::applied(before, searched), after);
    const auto limited = QuelboTextDiff::smallestEdits(before, after, 10);
    ASSERT_EQ(limited.size(), 1);
    // The edit starts past "head\n", whose length is 5, because the unchanged beginning is still
    // left out when the search is limited.
    EXPECT_GT(limited.first().range.location, 5);
    EXPECT_EQ(QuelboTextDiff::applied(before, limited), after);
}
