/*
 * Builds line diffs from pairs of texts and checks the rows, the counts and the word marks that
 * come out. Table cases turn a diff into strings through describe or describeMarked, so that an
 * expected result reads as a two-column picture. Generated texts go through checkInvariants
 * instead, which walks the rows and compares the script's length with a plain
 * longest-common-subsequence count. The generators start from fixed seeds, so with the same
 * standard library a failing round comes back on the next run.
 */
#include "apps/quelbo/vcs/QuelboChangedWords.h"
#include "apps/quelbo/vcs/QuelboGitWorkingTreeDiff.h"
#include "apps/quelbo/vcs/QuelboGitWorkingTreeDiffState.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryState.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>
#include <vector>

namespace {

const QUrl file = QUrl::fromLocalFile(QStringLiteral("/p/main.py"));

QuelboGitWorkingTreeDiff build(const QString &original, const QString &working)
{
    return QuelboGitWorkingTreeDiff(file, QStringLiteral("main.py"), QStringLiteral("main.py"), original, working);
}

// A row as "-1 a | +1 b": a sign for a changed side, "~" for an absent side,
// a carriage return shown as \r.
QString side(const std::optional<qint64> &line, const std::optional<QString> &text, bool changed, QChar sign)
{
    // The line number alone decides whether the side is absent, so a side with a number must also
    // have a text; checkInvariants asserts that pairing.
    if (!line)
        return QStringLiteral("~");
    QString shown = *text;
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    // The three-argument form of arg fills all places in one pass, so a line that itself contains
    // %1 is shown as it is.
    return QStringLiteral("%1%2 %3").arg(changed ? QString(sign) : QString(), QString::number(*line), shown);
}

QStringList describe(const QuelboGitWorkingTreeDiff &diff)
{
    QStringList rows;
    for (const auto &row : diff.rows)
        rows << side(row.originalLine, row.originalText, row.originalChanged, QLatin1Char('-')) + QStringLiteral(" | ")
                    + side(row.workingLine, row.workingText, row.workingChanged, QLatin1Char('+'));
    return rows;
}

// The longest length is counted in characters over both sides: in InsertionInTheMiddle the 9 comes
// from "    x = 1", one more than the 8 of "def f():". A carriage return counts too, which makes
// "a\r" two characters long.
struct Case {
    const char *name;
    QString original;
    QString working;
    QStringList rows;
    qint64 removed;
    qint64 added;
    qint64 longest;
};

class DiffCases : public ::testing::TestWithParam<Case> {};

TEST_P(DiffCases, RowsAndCounts)
{
    const Case &c = GetParam();
    const auto diff = build(c.original, c.working);
    EXPECT_EQ(describe(diff), c.rows);
    EXPECT_EQ(diff.removedLines, c.removed);
    EXPECT_EQ(diff.addedLines, c.added);
    EXPECT_EQ(diff.longestLineLength, c.longest);
    // Ids start at 0 in each diff and follow the row order without gaps.
    for (qsizetype k = 0; k < diff.rows.size(); ++k)
        EXPECT_EQ(diff.rows[k].id, k);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiffCases,
    ::testing::Values(
        Case{"BothEmpty", "", "", {}, 0, 0, 0},
        Case{"Identical", "a\nb", "a\nb", {"1 a | 1 a", "2 b | 2 b"}, 0, 0, 1},
        Case{"AllAdded", "", "a\nb", {"~ | +1 a", "~ | +2 b"}, 0, 2, 1},
        Case{"AllRemoved", "x", "", {"-1 x | ~"}, 1, 0, 1},
        Case{"LineFeedAlone", "", "\n", {"~ | +1 ", "~ | +2 "}, 0, 2, 0},
        Case{"AddedFinalLineFeed", "a", "a\n", {"1 a | 1 a", "~ | +2 "}, 0, 1, 1},
        Case{"CarriageReturnStaysInLine", "a\r\nb", "a\nb", {"-1 a\\r | +1 a", "2 b | 2 b"}, 1, 1, 2},
        Case{"LoneCarriageReturnIsText", "a\rb\nc", "a\rb\nd", {"1 a\\rb | 1 a\\rb", "-2 c | +2 d"}, 1, 1, 3},
        Case{"ReplacedRegionSideBySide", "a\nb\nc\nd", "a\nX\nd", {"1 a | 1 a", "-2 b | +2 X", "-3 c | ~", "4 d | 3 d"}, 2, 1, 1},
        Case{"LaterInsertionGetsOwnRow", "a\nb\nc", "a\nc\nd", {"1 a | 1 a", "-2 b | ~", "3 c | 2 c", "~ | +3 d"}, 1, 1, 1},
        Case{"InsertionInTheMiddle", "def f():\n    pass\n", "def f():\n    x = 1\n    pass\n",
             {"1 def f(): | 1 def f():", "~ | +2     x = 1", "2     pass | 3     pass", "3  | 4 "}, 0, 1, 9},
        // Composed and decomposed forms are one line; a combining mark or an
        // emoji with its skin tone is one character.
        Case{"CanonicallyEquivalentLinesAreEqual", QString::fromUtf8("caf\u00e9"), QString::fromUtf8("cafe\u0301"),
             {QString::fromUtf8("1 caf\u00e9 | 1 cafe\u0301")}, 0, 0, 4},
        Case{"GraphemeClusters", QString::fromUtf8("\U0001F44D\U0001F3FD"), QString::fromUtf8("e\u0301e\u0301"),
             {QString::fromUtf8("-1 \U0001F44D\U0001F3FD | +1 e\u0301e\u0301")}, 1, 1, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// One common line can be kept, a or b, so a shortest script has 2 + 2 - 2 * 1 = 2 edits, and there
// are two such scripts. Either is accepted, so the search may break the tie as it likes.
TEST(DiffModel, SwappedLinesGiveOneOfTheTwoShortestScripts)
{
    const QStringList rows = describe(build("a\nb", "b\na"));
    const QStringList removeFirst{"-1 a | ~", "2 b | 1 b", "~ | +2 a"};
    const QStringList insertFirst{"~ | +1 b", "1 a | 2 a", "-2 b | ~"};
    EXPECT_TRUE(rows == removeFirst || rows == insertFirst) << rows.join(QStringLiteral(" / ")).toStdString();
}

TEST(DiffModel, KeepsItsLabelsAndComparesByValue)
{
    const auto diff = QuelboGitWorkingTreeDiff(file, "src/new.py", "src/old.py", "a", "b");
    EXPECT_EQ(diff.fileURL, file);
    EXPECT_EQ(diff.path, "src/new.py");
    EXPECT_EQ(diff.originalPath, "src/old.py");
    EXPECT_EQ(diff, QuelboGitWorkingTreeDiff(file, "src/new.py", "src/old.py", "a", "b"));
    EXPECT_NE(diff, QuelboGitWorkingTreeDiff(file, "src/new.py", "src/old.py", "a", "c"));

    const auto loaded = QuelboGitWorkingTreeDiffState::loaded(diff);
    EXPECT_EQ(loaded.fileURL(), file);
    EXPECT_EQ(QuelboGitWorkingTreeDiffState::failed(file, "main.py", "gone").fileURL(), file);
    EXPECT_FALSE(QuelboGitWorkingTreeDiffState().fileURL());
    EXPECT_TRUE(QuelboGitWorkingTreeDiffState().isHidden());
    EXPECT_NE(QuelboGitWorkingTreeDiffState::loading(file, "main.py"), QuelboGitWorkingTreeDiffState::loading(file, "x.py"));

    const auto history = QuelboLocalHistoryState::loaded({file, "main.py", {}, std::nullopt, "text", diff});
    EXPECT_EQ(history.fileURL(), file);
    EXPECT_EQ(history.as<QuelboLocalHistoryState::Loaded>()->diff, diff);
    EXPECT_TRUE(QuelboLocalHistoryState::hidden().isHidden());
}

// A row with its changed words in brackets: "-1 x = [1] | +1 x = [2]".
QString marked(const std::optional<qint64> &line, const std::optional<QString> &text, bool changed, QChar sign,
               const QList<QuelboChangedWords::Span> &marks)
{
    if (!line)
        return QStringLiteral("~");
    QString shown = *text;
    // Marks are inserted from the last to the first, and the closing bracket before the opening
    // one, so that no insertion shifts a position still to be used. With a span of start 4 and
    // length 1, "x = 1" becomes "x = 1]" and then "x = [1]". This relies on the spans being in
    // ascending order without overlap.
    for (auto mark = marks.crbegin(); mark != marks.crend(); ++mark)
        shown.insert(mark->start + mark->length, u']').insert(mark->start, u'[');
    return QStringLiteral("%1%2 %3").arg(changed ? QString(sign) : QString(), QString::number(*line), shown);
}

QStringList describeMarked(const QuelboGitWorkingTreeDiff &diff)
{
    QStringList rows;
    for (const auto &row : diff.rows) {
        // Words are marked where a changed line stands beside its old form, as the view draws them.
        const QuelboChangedWords words = row.originalChanged && row.workingChanged
                                             ? QuelboChangedWords::between(*row.originalText, *row.workingText)
                                             : QuelboChangedWords{};
        rows << marked(row.originalLine, row.originalText, row.originalChanged, u'-', words.original) + QStringLiteral(" | ")
                    + marked(row.workingLine, row.workingText, row.workingChanged, u'+', words.working);
    }
    return rows;
}

struct PairingCase {
    const char *name;
    QString original;
    QString working;
    QStringList rows;
};

class DiffPairing : public ::testing::TestWithParam<PairingCase> {};

TEST_P(DiffPairing, ChangedLinesStandBesideTheirOldForm)
{
    const PairingCase &c = GetParam();
    EXPECT_EQ(describeMarked(build(c.original, c.working)), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiffPairing,
    ::testing::Values(
        // Every line rewritten: the blank line and the final line feed must
        // not hold old and new apart.
        PairingCase{"RewrittenBlock", "def f():\n\n    return 1\n", "def f():  # x\n  # x\n    return 1  # x\n",
                    {"-1 def f(): | +1 def f():[  # x]", "-2  | +2   # x", "-3     return 1 | +3     return 1[  # x]", "4  | 4 "}},
        PairingCase{"BlankLineBetweenTwoChangesStaysUnchanged", "a = 1\n\nb = 2", "a = 3\n\nb = 4",
                    {"-1 a = [1] | +1 a = [3]", "2  | 2 ", "-3 b = [2] | +3 b = [4]"}},
        PairingCase{"InsertedInsideARewrite", "a = 1\nb = 2\nc = 3", "a = 10\nnew_line()\nb = 20\nc = 30",
                    {"-1 a = [1] | +1 a = [10]", "~ | +2 new_line()", "-2 b = [2] | +3 b = [20]", "-3 c = [3] | +4 c = [30]"}},
        PairingCase{"DeletedInsideARewrite", "a = 10\nold_line()\nb = 20", "a = 1\nb = 2",
                    {"-1 a = [10] | +1 a = [1]", "-2 old_line() | ~", "-3 b = [20] | +2 b = [2]"}},
        PairingCase{"InsertedBlock", "top()\nbottom()", "top()\nmiddle_one()\nmiddle_two()\nbottom()",
                    {"1 top() | 1 top()", "~ | +2 middle_one()", "~ | +3 middle_two()", "2 bottom() | 4 bottom()"}},
        PairingCase{"DeletedBlock", "top()\nmiddle_one()\nmiddle_two()\nbottom()", "top()\nbottom()",
                    {"1 top() | 1 top()", "-2 middle_one() | ~", "-3 middle_two() | ~", "4 bottom() | 2 bottom()"}},
        // A moved block is removed where it was and inserted where it went,
        // never set beside the lines it passed.
        PairingCase{"MovedBlock", "alpha()\nx = 1\nbeta()\ngamma()\nomega()", "x = 2\nbeta()\ngamma()\nalpha()\nomega()",
                    {"-1 alpha() | ~", "-2 x = [1] | +1 x = [2]", "3 beta() | 2 beta()", "4 gamma() | 3 gamma()", "~ | +4 alpha()",
                     "5 omega() | 5 omega()"}},
        PairingCase{"WordsInTheMiddle", "total = price * count", "total = price * amount + tax",
                    {"-1 total = price * [count] | +1 total = price * [amount + tax]"}},
        PairingCase{"UnrelatedLinesMarkNothing", "import os", "print(42)", {"-1 import os | +1 print(42)"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Length of a longest common subsequence, the slow and obvious way.
int lcsLength(const QStringList &a, const QStringList &b)
{
    // Cell t[i][j] holds the answer for the tails that start at a[i] and b[j]. The extra row and
    // column of zeros stand for an empty tail and keep the reads at i + 1 and j + 1 in range.
    std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    // Runs from the ends to the front because each cell needs the ones after it.
    for (qsizetype i = a.size() - 1; i >= 0; --i)
        for (qsizetype j = b.size() - 1; j >= 0; --j)
            t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    return t[0][0];
}

QStringList linesOf(const QString &text)
{
    // Splitting an empty string would give one empty line, whereas the diff gives an empty text no
    // rows; the exception keeps the two counts alike.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Every line of both texts shows exactly once, in order; unchanged rows pair
// equal lines; the counts equal the flagged rows; and (when asked) the script
// is a shortest one.
void checkInvariants(const QString &original, const QString &working, bool shortest = true)
{
    const auto diff = build(original, working);
    const QStringList o = linesOf(original);
    const QStringList w = linesOf(working);
    qint64 nextOriginal = 1, nextWorking = 1, removedFlags = 0, addedFlags = 0;
    for (qsizetype k = 0; k < diff.rows.size(); ++k) {
        const auto &row = diff.rows[k];
        ASSERT_EQ(row.id, k);
        ASSERT_EQ(row.originalLine.has_value(), row.originalText.has_value());
        ASSERT_EQ(row.workingLine.has_value(), row.workingText.has_value());
        ASSERT_TRUE(row.originalLine || row.workingLine);
        if (row.originalLine) {
            // The expected number moves on within the check, so a skipped, repeated or misplaced
            // line fails at once.
            ASSERT_EQ(*row.originalLine, nextOriginal++);
            ASSERT_EQ(*row.originalText, o[*row.originalLine - 1]);
        } else {
            ASSERT_FALSE(row.originalChanged);
        }
        if (row.workingLine) {
            ASSERT_EQ(*row.workingLine, nextWorking++);
            ASSERT_EQ(*row.workingText, w[*row.workingLine - 1]);
        } else {
            ASSERT_FALSE(row.workingChanged);
        }
        const bool unchanged = !row.originalChanged && !row.workingChanged;
        if (unchanged) {
            ASSERT_TRUE(row.originalLine && row.workingLine);
            // This compares code units, so a pair that is only canonically equivalent, such as the
            // two spellings of the accented e, would fail here; the generated texts are plain
            // ASCII.
            ASSERT_EQ(*row.originalText, *row.workingText);
        } else {
            ASSERT_TRUE(!row.originalLine || row.originalChanged);
            ASSERT_TRUE(!row.workingLine || row.workingChanged);
        }
        removedFlags += row.originalChanged;
        addedFlags += row.workingChanged;
    }
    // Rows that stopped early would pass the loop; only here does it show that both counters went
    // past the last line.
    ASSERT_EQ(nextOriginal, o.size() + 1);
    ASSERT_EQ(nextWorking, w.size() + 1);
    ASSERT_EQ(diff.removedLines, removedFlags);
    ASSERT_EQ(diff.addedLines, addedFlags);
    if (shortest) {
        // Lines outside the common subsequence are each removed or added. For a, b, c against a,
        // c, d it has length 2, which leaves 3 + 3 - 4 = 2 edits.
        ASSERT_EQ(diff.removedLines + diff.addedLines, o.size() + w.size() - 2 * lcsLength(o, w));
    }
}

QString randomText(std::mt19937 &random, int maxLines, int alphabet)
{
    std::uniform_int_distribution<int> count(0, maxLines);
    std::uniform_int_distribution<int> letter(0, alphabet - 1);
    QStringList lines;
    for (int n = count(random); n > 0; --n)
        lines << QString(QChar(u'a' + letter(random)));
    return lines.join(QLatin1Char('\n'));
}

TEST(DiffModel, RandomTextsKeepEveryInvariant)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        // Two to seven different letters for up to 25 lines: with so few, lines repeat often and
        // many scripts tie.
        const int alphabet = 2 + round % 6;
        const QString original = randomText(random, 25, alphabet);
        const QString working = randomText(random, 25, alphabet);
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(original, working).replace('\n', ',').toStdString());
        checkInvariants(original, working);
        // A failed ASSERT returns from checkInvariants only, so the loop has to stop itself at the
        // first bad round.
        if (HasFatalFailure())
            return;
    }
}

TEST(DiffModel, EditedLongTextsKeepEveryInvariant)
{
    // Long texts with few edits exercise the middle-snake splits deeply.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        QStringList lines = linesOf(randomText(random, 400, 12));
        QStringList edited = lines;
        std::uniform_int_distribution<int> kind(0, 2);
        for (int edits = 0; edits < 15 && !edited.isEmpty(); ++edits) {
            // Drawn anew for each edit because the size changes; the loop's isEmpty check keeps
            // the upper bound from falling to -1.
            const int at = std::uniform_int_distribution<int>(0, int(edited.size()) - 1)(random);
            // Neither "new" nor "z" is among the twelve letters a to l, so an inserted or replaced
            // line matches nothing in the original.
            switch (kind(random)) {
            case 0: edited.removeAt(at); break;
            case 1: edited.insert(at, QStringLiteral("new")); break;
            default: edited[at] = QStringLiteral("z"); break;
            }
        }
        checkInvariants(lines.join('\n'), edited.join('\n'));
        if (HasFatalFailure())
            return;
    }
}

TEST(DiffModel, LongUnrelatedTextsOfRepeatedLinesStillGiveAValidDiff)
{
    // Thousands of differing lines: the search is bounded, the rows stay sound.
    std::mt19937 random(3);
    const QString original = randomText(random, 6000, 20);
    const QString working = randomText(random, 6000, 20);
    // The length check is left out: a bounded search may end with a longer script, and lcsLength
    // would fill a table of up to 6001 by 6001 cells.
    checkInvariants(original, working, false);
    const auto diff = build(original, working);
    EXPECT_GT(diff.removedLines, 0);
    EXPECT_LT(diff.removedLines, linesOf(original).size());
}

} // namespace
