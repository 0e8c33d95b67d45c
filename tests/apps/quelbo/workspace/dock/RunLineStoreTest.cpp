// The run output's line store, checked against a plain list of lines through
// long mixed edits that cross its chunks, and the view's pure arithmetic.
#include "apps/quelbo/workspace/dock/QuelboRunLineStore.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

using Kind = QuelboRunLine::Kind;

// Stands in the global namespace beside QString so that GoogleTest finds it by argument-dependent
// lookup and failures show readable text.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
using Position = QuelboRunLineStore::Position;

namespace {

// The store's text as a list of lines, the first one numbered `first`.
struct Reference {
    // `lines` and `kinds` always change together, one kind for each line. The start matches a new
    // store: a single empty standard line numbered 0. `first` rises when lines are dropped at the
    // front and falls when one is prepended, so it can go below zero.
    qint64 first = 0;
    QStringList lines{QString()};
    QList<Kind> kinds{Kind::standard};

    // Line feeds stand only between lines: three lines have two, and a single empty line gives an
    // empty text.
    QString joined() const { return lines.join(u'\n'); }
};

// The ASSERTs leave only this function, not the test that called it, so a caller has to ask for a
// fatal failure itself. The counts are compared first because the loop below takes its range from
// the reference.
void expectSame(const QuelboRunLineStore &store, const Reference &reference)
{
    ASSERT_EQ(store.firstLine(), reference.first);
    ASSERT_EQ(store.count(), reference.lines.size());
    const QString joined = reference.joined();
    ASSERT_EQ(store.characterCount(), joined.size());
    for (qsizetype i = 0; i < reference.lines.size(); ++i) {
        ASSERT_EQ(store.text(reference.first + i), reference.lines[i]) << "line " << i;
        ASSERT_EQ(store.kind(reference.first + i), reference.kinds[i]) << "line " << i;
    }
    ASSERT_EQ(store.plainText(), joined);
    // Samples the start, a third, the middle and the last character. For an empty text the last
    // offset is -1 and the others are 0, and the guard skips them all.
    for (qsizetype offset : {qsizetype(0), joined.size() / 3, joined.size() / 2, joined.size() - 1})
        if (offset >= 0 && offset < joined.size()) {
            ASSERT_EQ(store.characterAt(offset), joined.at(offset)) << "offset " << offset;
        }
}

// Out of 20 lines on average one is empty, one has 3000 to 5999 characters, and the rest have 0 to
// 39.
QString lineOf(QRandomGenerator &random)
{
    // Mostly short lines, now and then an empty or a long one, so chunks end
    // both on their line count and on their size.
    const int shape = random.bounded(20);
    const int length = shape == 0 ? 0 : shape == 1 ? 3000 + random.bounded(3000) : random.bounded(40);
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + random.bounded(26));
    return text;
}

} // namespace

TEST(RunLineStore, MixedEditsKeepTheSameTextAsAPlainListOfLines)
{
    // The fixed seed repeats the same edits in every run, so the step number in a failure leads
    // back to the same edit.
    QRandomGenerator random(35);
    QuelboRunLineStore store;
    Reference reference;
    for (int step = 0; step < 3000; ++step) {
        // Shares out of 100: 60 append, 10 extend, 5 truncate, 5 remove, 3 prepend, 15 cut the
        // front and 2 clear. When only one line is left, the 5 for removing fall through to the
        // prepend branch, so the last line is never removed.
        const int action = random.bounded(100);
        if (action < 60) {
            const QString text = lineOf(random);
            const Kind kind = Kind(random.bounded(4));
            store.appendLine(text, kind);
            reference.lines.append(text);
            reference.kinds.append(kind);
        } else if (action < 70) {
            const QString text = lineOf(random);
            store.extendLast(text);
            reference.lines.last() += text;
        } else if (action < 75) {
            // The added 1 lets the full length come up, which changes nothing, and keeps the bound
            // above zero for an empty line.
            const qsizetype length = random.bounded(int(reference.lines.last().size()) + 1);
            store.truncateLast(length);
            reference.lines.last().truncate(length);
        } else if (action < 80 && reference.lines.size() > 1) {
            store.removeLast();
            reference.lines.removeLast();
            reference.kinds.removeLast();
        } else if (action < 83) {
            // The new line takes the number before the first one, so the lines already there keep
            // theirs: with the first at 0, the new one becomes -1.
            store.prependLine(u"\u2026 dropped \u2026", Kind::secondary);
            reference.lines.prepend(QStringLiteral("\u2026 dropped \u2026"));
            reference.kinds.prepend(Kind::secondary);
            --reference.first;
        } else if (action < 98) {
            // A front cut of any size, often mid-line, sometimes past several chunks.
            const QString joined = reference.joined();
            // The added 1 lets a cut take the whole text when it is no longer than 40000
            // characters. One empty line is left then, never none.
            const qsizetype characters = random.bounded(int(std::min<qsizetype>(joined.size(), 40000)) + 1);
            const auto cut = store.dropFront(characters);
            // The reference: drop whole lines while the cut reaches past their line feed.
            qsizetype left = characters;
            qint64 lines = 0;
            // With "ab" and "cde" a cut of 4 takes "ab" and its feed, 3 characters, then 1 column,
            // and leaves "de": 1 line, 1 column. A cut of 2 stops before the feed, so it counts 0
            // lines and 2 columns and leaves an empty first line.
            while (reference.lines.size() > 1 && left >= reference.lines.first().size() + 1) {
                left -= reference.lines.first().size() + 1;
                reference.lines.removeFirst();
                reference.kinds.removeFirst();
                ++reference.first;
                ++lines;
            }
            const qsizetype columns = std::min(left, reference.lines.first().size());
            reference.lines.first().remove(0, columns);
            ASSERT_EQ(cut.lines, lines);
            ASSERT_EQ(cut.columns, columns);
        } else {
            const qint64 next = reference.first + reference.lines.size();
            store.clear();
            reference = Reference{next};
        }
        expectSame(store, reference);
        // Stops at the first step that differs, since every later one would fail as well and bury
        // the cause.
        if (testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << "after step " << step << " (action " << action << ")";
            return;
        }
    }
}

TEST(RunLineStore, TextBetweenPositionsSpansLinesAndChunks)
{
    QuelboRunLineStore store;
    store.extendLast(u"line 0");
    for (int i = 1; i < 600; ++i)
        store.appendLine(QStringLiteral("line %1").arg(i), Kind::standard);
    struct Case {
        const char *name;
        Position from, to;
        QString text;
    };
    const Case cases[] = {
        {"within a line", {3, 1}, {3, 4}, "ine"},
        {"across a line feed", {3, 5}, {4, 2}, "3\nli"},
        {"a whole line and its feed", {7, 0}, {8, 0}, "line 7\n"},
        {"across the first chunk's end", {255, 5}, {256, 8}, "255\nline 256"},
        {"columns past a line's end stop at it", {9, 50}, {10, 50}, "\nline 10"},
        {"from before the first line", {-4, 0}, {0, 4}, "line"},
        {"to past the last line", {599, 5}, {900, 0}, "599"},
        {"backwards is empty", {5, 0}, {4, 0}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.text(c.from, c.to), c.text);
    }
    // A front cut keeps the numbers of the lines it leaves.
    store.dropFront(QStringLiteral("line 0\nline 1\nli").size());
    EXPECT_EQ(store.firstLine(), 2);
    EXPECT_EQ(store.text(2), u"ne 2");
    EXPECT_EQ(store.text({2, 0}, {3, 4}), "ne 2\nline");
}

TEST(RunLineStore, ClearingStartsOneEmptyLineNumberedAfterTheLast)
{
    QuelboRunLineStore store;
    store.extendLast(u"a");
    store.appendLine(u"b", Kind::error);
    store.clear();
    EXPECT_EQ(store.firstLine(), 2);
    EXPECT_EQ(store.count(), 1);
    EXPECT_EQ(store.text(2), u"");
    EXPECT_EQ(store.characterCount(), 0);
    // A number before the first line reads as empty text and doesn't fail.
    EXPECT_EQ(store.text(0), u"") << "lines of the run before are gone";
}

TEST(RunTextGeometry, RowAtFindsTheLineAndRowUnderAPoint)
{
    struct Case {
        const char *name;
        QList<int> rows;
        int topRow;
        double y;
        QuelboRunTextGeometry::RowHit hit;
    };
    const Case cases[] = {
        {"first row", {1, 1, 1}, 0, 3, {0, 0}},
        {"third line", {1, 1, 1}, 0, 2 * 16 + 1, {2, 0}},
        {"second row of a wrapped line", {1, 3, 1}, 0, 2 * 16 + 8, {1, 1}},
        {"the line after a wrapped one", {1, 3, 1}, 0, 4 * 16, {2, 0}},
        {"a top line scrolled by two rows", {4, 1}, 2, 16, {0, 3}},
        {"just past it", {4, 1}, 2, 2 * 16, {1, 0}},
        {"above the text is its first row in sight", {4, 1}, 2, -30, {0, 2}},
        {"below the text is the last row", {1, 2}, 0, 40 * 16, {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuelboRunTextGeometry::rowAt(c.rows, c.topRow, c.y, 16), c.hit);
    }
}

TEST(RunTextGeometry, AFrontCutMovesPositionsToWhatIsLeft)
{
    struct Case {
        const char *name;
        Position position;
        qint64 firstLine;
        qsizetype cut;
        Position after;
    };
    // The cut counts only for the line that is now first: column 9 less 3 gives 6, and column 2
    // stops at 0. Positions on lines that are gone move to the start of the text.
    const Case cases[] = {
        {"a later line keeps its place", {12, 4}, 10, 3, {12, 4}},
        {"a line that left goes to the text's start", {7, 9}, 10, 0, {10, 0}},
        {"the trimmed first line shifts left", {10, 9}, 10, 3, {10, 6}},
        {"a column in the trimmed part goes to the start", {10, 2}, 10, 3, {10, 0}},
        {"no trim, no shift", {10, 2}, 10, 0, {10, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuelboRunTextGeometry::afterFrontCut(c.position, c.firstLine, c.cut), c.after);
    }
}

TEST(RunTextGeometry, WordAtAColumn)
{
    struct Case {
        QString text;
        qsizetype column;
        std::pair<qsizetype, qsizetype> word;
    };
    // The end isn't included, and an underscore belongs to the word, so "line_no" is 6 to 13. An
    // empty text gives an empty range at 0.
    const Case cases[] = {
        {"print(line_no, 42)", 2, {0, 5}},
        {"print(line_no, 42)", 8, {6, 13}},
        {"print(line_no, 42)", 5, {5, 6}},   // punctuation alone
        {"print(line_no, 42)", 16, {15, 17}},
        {"print(line_no, 42)", 99, {17, 18}}, // past the end: the last character
        {"", 0, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboRunTextGeometry::wordAt(c.text, c.column), c.word) << c.text.toStdString() << " @" << c.column;
}

TEST(RunTextGeometry, TheTailPositionFillsTheRowsFromTheLastLineUp)
{
    struct Case {
        const char *name;
        QList<int> rowsFromEnd; // the last line's rows first
        int visibleRows;
        QuelboRunTextGeometry::TopPosition top;
    };
    // The result counts lines back from the last one, then the rows hidden above the view. With
    // rows 1, 1 and 4 from the end and room for 4, the last two lines take 2, so the third shows 2
    // of its 4 rows and hides 2: {2, 2}.
    const Case cases[] = {
        {"fewer lines than rows: the first line at the top", {1, 1, 1}, 10, {2, 0}},
        {"exactly filled", {1, 1, 1}, 3, {2, 0}},
        {"single rows", {1, 1, 1, 1, 1}, 3, {2, 0}},
        {"a wrapped line at the top shows its last rows", {1, 1, 4}, 4, {2, 2}},
        {"a last line taller than the view", {9}, 4, {0, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuelboRunTextGeometry::tailPosition(c.rowsFromEnd.size(), c.visibleRows,
                                                       [&](qint64 back) { return c.rowsFromEnd[back]; }),
                  c.top);
    }
}
