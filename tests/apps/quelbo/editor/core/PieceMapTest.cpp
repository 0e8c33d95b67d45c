#include "apps/quelbo/editor/core/QuelboPieceMap.h"

#include <gtest/gtest.h>

using Side = QuelboPieceMap::Side;
using Range = QuelboTextRange;

namespace {

QString printable(QString text) { return text.replace(u'\n', u'|'); }

} // namespace

// Long lines are cut into pieces no longer than the piece length, at a
// friendly place when there is one, never inside a surrogate pair; short
// lines and real line breaks stay as they are, and leaving the cuts out
// gives the file's text back exactly.
TEST(PieceMap, CutsOnlyLongLinesAndGivesTheFileTextBack)
{
    struct Case {
        QString file;
        qsizetype pieceLength;
        QString shown;
        QList<qsizetype> cuts;
    };
    const QList<Case> cases = {
        {"abcdefghij", 4, "abcd\nefgh\nij", {4, 9}},
        {"abcdefgh", 4, "abcd\nefgh", {4}},
        {"a,bcdefg", 4, "a,\nbcde\nfg", {2, 7}},
        {"ab\ncdefgh\n", 4, "ab\ncdef\ngh\n", {7}},
        {"ab\r\ncd", 4, "ab\r\ncd", {}},
        {"", 4, "", {}},
        {"\n\n", 4, "\n\n", {}},
        {QString::fromUtf16(u"abc\U0001F600d"), 4, QString::fromUtf16(u"abc\n\U0001F600d"), {3}},
    };
    for (const Case &c : cases) {
        const auto cut = QuelboPieceMap::cut(c.file, c.pieceLength);
        EXPECT_EQ(printable(cut.shown), printable(c.shown)) << printable(c.file).toStdString();
        EXPECT_EQ(cut.map.cuts(), c.cuts) << printable(c.file).toStdString();
        EXPECT_EQ(cut.map.fileText(cut.shown), c.file) << printable(c.file).toStdString();
    }
}

// A line of minified JSON: every piece within the length, the whole of it
// given back, and each file offset found again from its shown position.
TEST(PieceMap, AMinifiedLineRoundTrips)
{
    QString file = QStringLiteral("[");
    for (int i = 0; file.size() < 20000; ++i)
        file += QStringLiteral("{\"id\":%1,\"tags\":[\"a\",\"b\"]},").arg(i);
    file += u']';
    const auto cut = QuelboPieceMap::cut(file, 700);
    EXPECT_GT(cut.map.cuts().size(), 20);
    EXPECT_EQ(cut.map.fileText(cut.shown), file);
    qsizetype pieceStart = 0;
    for (const qsizetype at : cut.map.cuts()) {
        EXPECT_LE(at - pieceStart, 700);
        EXPECT_GT(at - pieceStart, 500) << "a friendly cut is looked for near the end only";
        pieceStart = at + 1;
    }
    for (qsizetype offset = 0; offset <= file.size(); offset += 97) {
        for (const Side side : {Side::beforeCut, Side::afterCut}) {
            const qsizetype shown = cut.map.shownPosition(offset, side);
            EXPECT_EQ(cut.map.fileOffset(shown), offset);
            EXPECT_EQ(cut.map.fileText(cut.shown, {shown, 12}).left(5), file.mid(offset, 5)) << offset;
        }
    }
}

// Shown "ab|cd" for the file "abcd": the offset at the cut has two shown
// positions, and ranges map to the characters they hold.
TEST(PieceMap, MapsPositionsAndRangesAroundACut)
{
    const QuelboPieceMap map({2});
    const QString shown = QStringLiteral("ab\ncd");
    const QList<qsizetype> fileOffsets = {0, 1, 2, 2, 3, 4};
    for (qsizetype position = 0; position <= shown.size(); ++position)
        EXPECT_EQ(map.fileOffset(position), fileOffsets[position]) << position;
    EXPECT_EQ(map.shownPosition(1), 1);
    EXPECT_EQ(map.shownPosition(2, Side::beforeCut), 2);
    EXPECT_EQ(map.shownPosition(2, Side::afterCut), 3);
    EXPECT_EQ(map.shownPosition(4), 5);

    struct Case {
        Range file;
        Range shown;
        QString text;
    };
    const QList<Case> cases = {
        {{1, 1}, {1, 1}, "b"},
        {{1, 2}, {1, 3}, "bc"},
        {{2, 0}, {3, 0}, ""},
        {{2, 2}, {3, 2}, "cd"},
        {{0, 2}, {0, 2}, "ab"},
        {{0, 4}, {0, 5}, "abcd"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(map.shownRange(c.file), c.shown) << c.text.toStdString();
        EXPECT_EQ(map.fileRange(c.shown), c.file) << c.text.toStdString();
        EXPECT_EQ(map.fileText(shown, c.shown), c.text);
    }
    EXPECT_EQ(map.fileText(shown, {2, 1}), QString()) << "a cut alone holds nothing of the file";
}

// Edits of the shown text "abc|def|ghi" (file "abcdefghi"): the file's text
// stays exactly what the edit made of it, whether it falls inside a piece,
// at either side of a cut or across one, and a cut put back (as an undo
// does) is a cut again.
TEST(PieceMap, EditsKeepTheFileTextExact)
{
    struct Case {
        const char *what;
        qsizetype position;
        qsizetype removed;
        QString inserted;
        QList<qsizetype> insertedCuts; // shown positions after the edit
        QString file;
        QList<qsizetype> cuts;
    };
    const QList<Case> cases = {
        {"type inside a piece", 5, 0, "X", {}, "abcdXefghi", {3, 8}},
        {"type at the end of a piece", 3, 0, "X", {}, "abcXdefghi", {4, 8}},
        {"type at the start of a piece", 4, 0, "X", {}, "abcXdefghi", {3, 8}},
        {"delete across a cut", 2, 3, "", {}, "abefghi", {4}},
        {"delete a cut alone", 3, 1, "", {}, "abcdefghi", {6}},
        {"paste with line breaks", 5, 0, "1\n2", {}, "abcd1\n2efghi", {3, 10}},
        {"replace across both cuts", 1, 9, "Z", {}, "aZi", {}},
        {"put a cut back", 3, 0, "\n", {3}, "abcdefghi", {3, 4, 8}},
    };
    for (const Case &c : cases) {
        QString shown = QStringLiteral("abc\ndef\nghi");
        QuelboPieceMap map({3, 7});
        shown.replace(c.position, c.removed, c.inserted);
        map.noteEdit(c.position, c.removed, c.inserted.size(), c.insertedCuts);
        EXPECT_EQ(map.fileText(shown), c.file) << c.what;
        EXPECT_EQ(map.cuts(), c.cuts) << c.what;
    }

    // Deleting across a cut and undoing it brings the same map back.
    QuelboPieceMap map({3, 7});
    map.noteEdit(2, 3, 0);
    map.noteEdit(2, 0, 3, {3});
    EXPECT_EQ(map, QuelboPieceMap({3, 7}));
}
