/*
 * Checks which parts of a text get which syntax role, and where colouring begins and ends. The
 * table tests turn highlighter matches into pairs of role and covered text and compare them in the
 * order they are emitted, which is not always text order. Separate tests look at offsets in UTF-16
 * units, at ranges that begin or end inside a text, at the choice of range for large texts, and at
 * the mapping from roles to colours.
 */
#include "apps/quelbo/editor/core/QuelboPythonHighlighter.h"

#include <gtest/gtest.h>

using L = QuelboEditorLanguage;
using R = QuelboSyntaxRole;

namespace {

using Span = std::pair<R, QString>;

// The spans of a whole text as (role, coloured text), in emission order.
QList<Span> spans(L language, const QString &text)
{
    QList<Span> result;
    // Passing the whole text as the range leaves no outside context; RangeEndsActAsTextEnds covers
    // partial ranges.
    for (const auto &match : QuelboPythonHighlighter::highlights(language, text, {0, text.size()}))
        result.append({match.role, text.mid(match.range.location, match.range.length)});
    return result;
}

struct Case
{
    L language;
    QString text;
    QList<Span> expected;
};

// Makes a failed comparison readable by printing roles as their enum numbers, so "0:return | "
// stands for one span with the role numbered 0.
std::string describe(const QList<Span> &list)
{
    std::string out;
    for (const auto &[role, text] : list)
        out += std::to_string(int(role)) + ":" + text.toStdString() + " | ";
    return out;
}

} // namespace

TEST(PythonHighlighter, SpansPerLanguage)
{
    // The order inside a row matters: in the first JSON row the string "b" comes last, after the
    // key "c" and the constant true that follow it in the text. Prefixes such as u and rb belong
    // to the string, whereas another letter directly before the quote, as in x'y', prevents a
    // match. Comments and fenced blocks keep their content from being coloured again, so a tag
    // inside an HTML comment gives no tag span.
    const QList<Case> cases = {
        {L::python, "return 'if'", {{R::keyword, "return"}, {R::string, "'if'"}}},
        {L::python, "x = 'a#b'  # note", {{R::string, "'a#b'"}}},
        {L::python, "def greet(name):", {{R::keyword, "def"}, {R::function, "greet"}}},
        {L::python, "u'x' + rb'x'", {{R::string, "u'x'"}, {R::string, "rb'x'"}}},
        {L::python, "x'y'", {}},
        {L::python, "s = \"\"\"abc", {{R::string, "\"\""}}},
        {L::python, "s = '''a\n'b'''", {{R::string, "'''a\n'b'''"}}},
        {L::python, "@app.route\nn = 0x1F + 2.5e3  # c", {{R::attribute, "@app.route"}, {R::number, "0x1F"},
                                                        {R::number, "2.5e3"}, {R::comment, "# c"}}},
        {L::python, "# 'quoted' in comment", {{R::comment, "# 'quoted' in comment"}}},
        {L::html, "<div class='a'>", {{R::tag, "div"}, {R::attribute, "class"}, {R::string, "'a'"}}},
        {L::html, "<!-- <div class='a'> -->", {{R::comment, "<!-- <div class='a'> -->"}}},
        {L::html, "<!DOCTYPE html>&amp;</P>", {{R::keyword, "<!DOCTYPE html>"}, {R::constant, "&amp;"}, {R::tag, "P"}}},
        {L::css, "@media a { color: #fff; width: 10px } /* x: 1 */",
         {{R::keyword, "@media"}, {R::attribute, "color"}, {R::number, "#fff"}, {R::attribute, "width"},
          {R::number, "10px"}, {R::comment, "/* x: 1 */"}}},
        {L::javascript, "const s = `if ${x}`; // if", {{R::keyword, "const"}, {R::string, "`if ${x}`"}, {R::comment, "// if"}}},
        {L::javascript, "function f() { return null }", {{R::keyword, "function"}, {R::function, "f"}, {R::keyword, "return"}, {R::constant, "null"}}},
        {L::json, "{\"a\": [1, \"b\"], \"c\": true}",
         {{R::attribute, "\"a\""}, {R::number, "1"}, {R::attribute, "\"c\""}, {R::constant, "true"}, {R::string, "\"b\""}}},
        {L::json, "{\"k\": \"v\"}", {{R::attribute, "\"k\""}, {R::string, "\"v\""}}},
        {L::markdown, "# Title\n- item\n1. item\n> quote `x`\ntext `code` [a](b) ![a](b)",
         {{R::heading, "# Title"}, {R::keyword, "- item"}, {R::keyword, "1. item"}, {R::link, "[a](b)"},
          {R::link, "![a](b)"}, {R::comment, "> quote `x`"}, {R::string, "`code`"}}},
        {L::markdown, "```\n# not a heading\n```", {{R::string, "```\n# not a heading\n```"}}},
        {L::plainText, "def x(): return 'y'", {}},
    };
    for (const Case &c : cases) {
        const QList<Span> actual = spans(c.language, c.text);
        EXPECT_EQ(actual, c.expected) << c.text.toStdString() << "\n got: " << describe(actual);
    }
}

TEST(PythonHighlighter, CountsUtf16UnitsThroughSurrogatesMarksAndCrLf)
{
    // The emoji takes two UTF-16 units and a combining mark one of its own. Counting visible
    // characters instead would make the comment too short and move every span after it.
    const QString text = QString::fromUtf16(u"x = 1  # \U0001F600 e\u0301\r\ny = 'u\u0308' if cafe\u0301if else 2\r\n");
    const auto matches = QuelboPythonHighlighter::highlights(L::python, text, {0, text.size()});
    QList<Span> actual;
    for (const auto &match : matches)
        actual.append({match.role, text.mid(match.range.location, match.range.length)});
    // The comment stops before CR; "if" glued to a combining mark is no keyword.
    const QList<Span> expected = {
        {R::number, "1"},
        {R::keyword, "if"},
        {R::keyword, "else"},
        {R::number, "2"},
        {R::comment, QString::fromUtf16(u"# \U0001F600 e\u0301")},
        {R::string, QString::fromUtf16(u"'u\u0308'")},
    };
    EXPECT_EQ(actual, expected) << describe(actual);
    const qsizetype commentStart = text.indexOf(u'#');
    // Index 4 is the comment, because the two numbers and two keywords are emitted before it, even
    // those on the second line.
    EXPECT_EQ(matches[4].range.location, commentStart);
    EXPECT_EQ(matches[4].range.length, 7);  // two units for the emoji, one for the mark
}

TEST(PythonHighlighter, RangeEndsActAsTextEnds)
{
    // Inside the range only "if x" is seen: the anchors and look-behind stop at its ends.
    const QString text = "# if x\nfor";
    // The range {2, 4} leaves out the "#" at offset 0, so "if" is coloured as a keyword and not as
    // part of a comment.
    const auto matches = QuelboPythonHighlighter::highlights(L::python, text, {2, 4});
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].role, R::keyword);
    // Matches are given in offsets of the whole text, not relative to the range that was passed
    // in.
    EXPECT_EQ(matches[0].range, (QuelboTextRange{2, 2}));

    // The second string starts at offset 6 and is three units long with its quotes, so the range
    // {6, 4} holds it and the closing bracket.
    const QString json = "[\"a\", \"b\"]";
    // From the second string on, "^" sits at the range start, so the string is a list element.
    const auto inner = QuelboPythonHighlighter::highlights(L::json, json, {6, 4});
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner[0].role, R::string);
    EXPECT_EQ(inner[0].range, (QuelboTextRange{6, 3}));
}

TEST(PythonHighlighter, LargeTextsAreRecolouredAroundWhatIsVisible)
{
    const QString small = "a\nb\n";
    // Up to the size limit the whole text is coloured, whatever is visible; here that is all 4
    // units for a caret at 2.
    EXPECT_EQ(QuelboPythonHighlighter::rangeToHighlight(small, {2, 0}), (QuelboTextRange{0, 4}));

    QString large;
    // The loop ends with the first size above the limit, which makes the narrower range apply.
    while (large.size() <= QuelboPythonHighlighter::fullHighlightLimit)
        large += "value = compute(1, 2)  # line\n";
    // Must equal the length of the line appended above, line feed included, or the offsets below
    // no longer fall on line starts.
    const qsizetype lineLength = 30;
    const QuelboTextRange visible{lineLength * 100 + 5, lineLength * 3};
    EXPECT_EQ(QuelboPythonHighlighter::rangeToHighlight(large, visible),
              (QuelboTextRange{lineLength * 100, lineLength * 4}));
}

TEST(PythonHighlighter, RoleColoursFollowTheTable)
{
    using C = QuelboSyntaxColor;
    // Eleven roles share seven colours: tags look like types, constants like numbers, headings
    // like functions and links like keywords.
    const QList<std::pair<R, C>> cases = {
        {R::keyword, C::keyword}, {R::type, C::type},         {R::function, C::function}, {R::string, C::string},
        {R::number, C::number},   {R::comment, C::comment},   {R::tag, C::type},          {R::attribute, C::attribute},
        {R::constant, C::number}, {R::heading, C::function},  {R::link, C::keyword},
    };
    for (const auto &[role, colour] : cases)
        EXPECT_EQ(QuelboSyntaxRoles::color(role), colour) << int(role);
}
