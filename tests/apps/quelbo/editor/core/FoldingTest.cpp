/*
 * Checks the steps behind code folding: splitting text into line records, masking Python strings
 * and comments, finding the foldable regions of a language, and picking the region for a clicked
 * line. A region holds its first and last line, counted from 1, and the offset and length of the
 * text it hides. Offsets count UTF-16 units, so an emoji takes two. The expected values are exact,
 * and so is the order of the regions.
 */
#include "apps/quelbo/editor/core/QuelboFolding.h"

#include <gtest/gtest.h>

using L = QuelboEditorLanguage;
using Region = QuelboFoldRegion;

namespace {

// Turns regions into their keys, so that a failed comparison prints what was found in the same
// order as the expected list.
std::string describe(const QList<Region> &regions)
{
    std::string out;
    for (const Region &r : regions)
        out += r.key().toStdString() + " ";
    return out;
}

} // namespace

TEST(Folding, LineRecords)
{
    using Record = QuelboFolding::LineRecord;
    EXPECT_EQ(QuelboFolding::lineRecords(""), (QList<Record>{{1, {0, 0}, "", 0}}));
    // The range of a record includes its line break but the text does not: "\tif a:" has 6
    // characters and CRLF adds 2, which gives length 8. The tab counts as 4 columns of indent. A
    // final line feed leaves one more, empty record at offset 12.
    EXPECT_EQ(QuelboFolding::lineRecords("\tif a:\r\n  b\n"),
              (QList<Record>{{1, {0, 8}, "\tif a:", 4}, {2, {8, 4}, "  b", 2}, {3, {12, 0}, "", 0}}));
    // A text ending with CR gets no extra empty record; LINE SEPARATOR ends a line.
    EXPECT_EQ(QuelboFolding::lineRecords(QString::fromUtf16(u"a\u2028b\r")),
              (QList<Record>{{1, {0, 2}, "a", 0}, {2, {2, 2}, "b", 0}}));
}

TEST(Folding, RegionsPerLanguage)
{
    struct Case
    {
        L language;
        QString text;
        QList<Region> expected;
    };
    // In the first Python function the header and its line feed take 9 units, so the hidden part
    // starts at 9 and covers "    return 1" with its line feed, 13 in all. Python regions end on
    // the last line of the body, without trailing blank lines. Bracket and tag regions name the
    // line of the closer as their end but leave that line visible, so a pair with nothing between
    // its lines gives no region.
    const QList<Case> cases = {
        {L::python, "", {}},
        {L::python, "def f():\n    return 1\nprint(f())", {{1, 2, {9, 13}}}},
        {L::python, "def f():\r\n    return 1\r\nprint()", {{1, 2, {10, 14}}}},
        {L::python, "def f(a,\n      b):\n    pass", {{1, 3, {19, 8}}}},
        {L::python, "def f():\n    \"\"\"doc\n    more\"\"\"\n", {}},
        {L::python, "def f():\n    # only a comment\n", {}},
        {L::python, "x = {\n    'a': 1,\n}", {}},
        {L::python, "if x:  # note\n    y", {{1, 2, {14, 5}}}},
        {L::python, "x = 'a:'\n    y", {}},
        {L::python, "def f():\n    a\n\n\nb", {{1, 2, {9, 6}}}},
        {L::python, "   if a:\n\tb\n", {{1, 2, {9, 3}}}},
        {L::python, "class A:\n    def f(self):\n        pass\n    x = 1\n",
         {{1, 4, {9, 40}}, {2, 3, {26, 13}}}},
        {L::python, QString::fromUtf16(u"def e\u0301():\n    return '\U0001F600'\n"), {{1, 2, {10, 16}}}},
        {L::html, "<div>\ntext\n</div>", {{1, 3, {6, 5}}}},
        {L::html, QString::fromUtf16(u"<div>\U0001F600\nx\n</div>"), {{1, 3, {8, 2}}}},
        {L::html, "<div>\n</div>", {}},
        {L::html, "<br>\n<img src='a'>\n<section/>\nx\n</p>\n</br>", {}},
        {L::html, "<div><p>\nx\n</div>", {{1, 3, {9, 2}}}},
        {L::html, "<DIV>\nx\n</div>", {{1, 3, {6, 2}}}},
        {L::javascript, "const s = '{';\n// {\n/* { */\nx\n}", {}},
        {L::javascript, "{ }\nx", {}},
        {L::javascript, "f(`{\n`)\n}", {}},
        {L::javascript, "function f() {\n  return 1;\n}", {{1, 3, {15, 12}}}},
        {L::javascript, "a {\r\n  b\r\n}", {{1, 3, {5, 5}}}},
        {L::json, "{\n  \"a\": {\n    \"b\": \"}\"\n  }\n}", {{2, 4, {11, 13}}, {1, 5, {2, 26}}}},
        {L::css, "a {\n  color: red; /* } */\n}", {{1, 3, {4, 22}}}},
        {L::markdown, "# A\ntext\n## B\ntext\n# C\ntext", {{1, 4, {4, 15}}, {3, 4, {14, 5}}, {5, 6, {23, 4}}}},
        {L::markdown, "```\n~~~\n# h\n```\n# T\nx", {{5, 6, {20, 1}}, {1, 4, {4, 8}}}},
        {L::markdown, "```\n# A\nx", {}},
        {L::markdown, "x\n# A", {}},
        {L::plainText, "def f():\n    pass", {}},
    };
    for (const Case &c : cases) {
        // The lists are compared in order: nested JSON braces come inner first, while nested
        // Python blocks come outer first.
        const QList<Region> actual = QuelboFolding::regions(c.language, c.text);
        EXPECT_EQ(actual, c.expected) << c.text.toStdString() << "\n got: " << describe(actual);
    }
}

TEST(Folding, MasksPythonStringsAndCommentsKeepingLineBreaks)
{
    auto blank = [](int n) { return QString(n, u' '); };
    // Quotes are blanked along with their content, but a prefix such as r stays. In the first row
    // the string takes 5 places, the gap 2 and the comment 3, which makes 10. A backslash carries
    // a string over the line break; without one, an unclosed quote ends at the line's end and "x =
    // 1" stays readable.
    const QList<std::pair<QString, QString>> cases = {
        {"a = 'x#y'  # c\nb", "a = " + blank(10) + "\nb"},
        {"s = 'a\\\nb' + c", "s = " + blank(3) + "\n" + blank(2) + " + c"},
        {"s = 'a\\\r\nb' + c", "s = " + blank(3) + "\r\n" + blank(2) + " + c"},
        {"s = 'open\nx = 1", "s = " + blank(5) + "\nx = 1"},
        {"d = \"\"\"x\n'''\"\"\" + y", "d = " + blank(4) + "\n" + blank(6) + " + y"},
        {"r'' \"", "r" + blank(4)},
    };
    for (const auto &[text, masked] : cases) {
        const QString actual = QuelboFolding::maskedPythonText(text);
        EXPECT_EQ(actual, masked) << text.toStdString() << " -> " << actual.toStdString();
        // Equal length is what makes an offset found in the masked text valid in the source.
        EXPECT_EQ(actual.size(), text.size());
    }
}

TEST(Folding, InnermostRegionForAChevronClick)
{
    const QList<Region> regions = QuelboFolding::regions(L::markdown, "# A\ntext\n## B\ntext\n# C\ntext");
    const QList<std::pair<int, int>> cases = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 5}};
    for (const auto &[line, start] : cases) {
        const auto region = QuelboFolding::innermostRegion(regions, line);
        ASSERT_TRUE(region) << line;
        EXPECT_EQ(region->startLine, start) << line;
    }
    EXPECT_FALSE(QuelboFolding::innermostRegion(regions, 7));
    // The key reads first line, last line, offset and length, joined by colons.
    EXPECT_EQ((Region{3, 7, {41, 96}}).key(), "3:7:41:96");
}
