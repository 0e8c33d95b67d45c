/*
 * Checks the outline that is extracted from source text in several languages. Most tests reduce
 * symbols to short rows of id, detail and depth, and compare whole lists, so a missing, extra or
 * reordered symbol fails too. Others check full symbol values, the text ranges that symbols cover,
 * and the small parsing helpers for commas, brackets, tags and indentation. The id carries line
 * and column, both counted from 1, so the rows check positions as well.
 */
#include "apps/quelbo/editor/core/QuelboOutlineSymbol.h"

#include <gtest/gtest.h>

using L = QuelboEditorLanguage;
using Symbol = QuelboOutlineSymbol;
using Kind = Symbol::Kind;

namespace {

// "id detail depth" per symbol: compact rows for the tables.
QStringList rows(const QList<Symbol> &symbols)
{
    QStringList out;
    for (const Symbol &s : symbols)
        out.append(QStringLiteral("%1 %2 %3").arg(s.id, s.detail).arg(s.depth));
    return out;
}

} // namespace

TEST(OutlineSymbols, PythonSymbols)
{
    const QString text = "class Shape:\n"
                         "    def area(self):\n"
                         "    async def fetch(self, url, timeout=5):\n"
                         "def main(argv: list[str] = None) -> int:\n";
    const QList<Symbol> symbols = Symbol::pythonSymbols(text);
    // Stops here on a wrong count, because the lines below index the list.
    ASSERT_EQ(symbols.size(), 4);
    EXPECT_EQ(symbols[0], (Symbol{"1:1:type:Shape", Kind::type, "Shape", "Shape", 0, 1, 1}));
    // The column is 1 although the def is indented: Python symbols are placed at the start of
    // their line, and the indentation shows up only in the depth.
    EXPECT_EQ(symbols[1], (Symbol{"2:1:function:area", Kind::function, "area", "area(self)", 1, 2, 1}));
    // A leading self is dropped when other parameters follow, as are annotations and defaults. In
    // "area(self)" above it stands alone and stays.
    EXPECT_EQ(symbols[2], (Symbol{"3:1:function:fetch", Kind::function, "fetch", "fetch(url, timeout)", 1, 3, 1}));
    EXPECT_EQ(symbols[3], (Symbol{"4:1:function:main", Kind::function, "main", "main(argv)", 0, 4, 1}));

    // Exactly one space is expected after "class" and between "async" and "def", so the row with a
    // tab and a double space yields nothing. Commas inside a default such as (1, 2) do not split
    // parameters, and a signature that is never closed shows empty parentheses.
    const QList<std::pair<QString, QStringList>> cases = {
        {"class A:\n\tdef f(): pass\n    def g(): pass", {"1:1:type:A A 0", "2:1:function:f f() 1", "3:1:function:g g() 1"}},
        {"def f(a, b=(1, 2)):", {"1:1:function:f f(a, b) 0"}},
        {"def unit(): return Square(1)\ndef h(a=g(1)) -> t(2): pass", {"1:1:function:unit unit() 0", "2:1:function:h h(a) 0"}},
        {"class\tFoo:\nasync  def f():\n# def x():", {}},
        // Signatures over several lines, as formatters write long ones.
        {"def f(\n    a):", {"1:1:function:f f(a) 0"}},
        {"class C:\n    def __init__(self,\n                 x: int,  # the width\n                 y=(1, 2)):\n        pass",
         {"1:1:type:C C 0", "2:1:function:__init__ __init__(x, y) 1"}},
        {"async def fetch(\n    url,\n    *,\n    timeout=5,\n) -> bytes:\n    pass\ndef after(): pass",
         {"1:1:function:fetch fetch(url, *, timeout) 0", "7:1:function:after after() 0"}},
        {"def unfinished(a,\n", {"1:1:function:unfinished unfinished() 0"}},
        {"def method(self):", {"1:1:function:method method(self) 0"}},
        {"class A:\r\n    def b(cls, x):\r\n", {"1:1:type:A A 0", "2:1:function:b b(x) 1"}},
        {"def :\n    def g(): pass", {"2:1:function:g g() 1"}},
    };
    for (const auto &[source, expected] : cases)
        EXPECT_EQ(rows(Symbol::pythonSymbols(source)), expected) << source.toStdString();
}

TEST(OutlineSymbols, OtherLanguages)
{
    struct Case
    {
        L language;
        QString text;
        QStringList expected;
    };
    // HTML columns count UTF-16 units, so a tag after one emoji starts at column 3. Tags such as
    // br, and self-closed ones, do not deepen what follows; a closing tag without an open partner
    // is ignored, while </div> also closes the span inside it. In CSS, surplus closing braces do
    // not push the depth below 0. A Markdown depth is the heading level minus one.
    const QList<Case> cases = {
        {L::html, "<html>\n<body>\n    <div id='main' class='card  wide'>",
         {"1:1:tag:html <html> 0", "2:1:tag:body <body> 1", "3:5:tag:div <div#main.card.wide> 2"}},
        {L::html, "<div><br><img/><x-icon/><p>", {"1:1:tag:div <div> 0", "1:6:tag:br <br> 1", "1:10:tag:img <img> 1",
                                                 "1:16:tag:x-icon <x-icon> 1", "1:25:tag:p <p> 1"}},
        {L::html, "<div><span></section></div><p data-id='x'>",
         {"1:1:tag:div <div> 0", "1:6:tag:span <span> 1", "1:28:tag:p <p#x> 0"}},
        {L::html, QString::fromUtf16(u"\U0001F600<b>e\u0301<i>"), {"1:3:tag:b <b> 0", "1:8:tag:i <i> 1"}},
        {L::css, "a:hover,\na:focus {\n}\n.menu {\n  a {\n  }\n}\n}\n}\nb {",
         {"2:1:selector:a:focus a:focus 0", "4:1:selector:.menu .menu 0", "5:1:selector:a a 1", "10:1:selector:b b 0"}},
        {L::css, "h1,\nh2 {", {"2:1:selector:h1, h2 h1, h2 0"}},
        {L::javascript, "if (ready) {\n  function inner(a) {\n}\n}\nexport default async function load(url) {",
         {"2:1:function:inner inner(a) 1", "5:1:function:load load(url) 0"}},
        {L::javascript, "const add = (a, b) => a + b;\nclass Store {\nconst sep = '//'; function f() {",
         {"1:1:function:add add() 0", "2:1:type:Store Store 0"}},
        {L::javascript, "render(props) {\nwhile (x) {", {"1:1:function:render render(props) 0"}},
        {L::json, "{\"a\": {\"b\": 1}}", {"1:2:key:a a 0", "1:8:key:b b 0"}},
        {L::json, "{\n  \"a\": {\n    \"q\\\"x\": 1\n  }\n}", {"2:3:key:a a 0", "3:5:key:q\\\"x q\\\"x 1"}},
        {L::markdown, "## Setup ##\n#Title\n####### x\n# One\r\n###### Six", {"1:1:heading:Setup Setup 1", "4:1:heading:One One 0",
                                                                          "5:1:heading:Six Six 5"}},
        {L::plainText, "# x\ndef f():", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(Symbol::symbols(c.text, c.language)), c.expected) << c.text.toStdString();
}

TEST(OutlineSymbols, CrLfAndLfGiveTheSameLines)
{
    const QString lf = "class A:\n    def f(self):\n        pass\n<div>\n\"k\": 1\n# H\na {\n";
    QString crlf = lf;
    crlf.replace("\n", "\r\n");
    // The sample mixes Python lines, a tag, a quoted key, a heading and a CSS rule, so one text
    // can serve all languages.
    for (L language : L::allCases()) {
        EXPECT_EQ(rows(Symbol::symbols(lf, language)), rows(Symbol::symbols(crlf, language))) << language.rawValue().toStdString();
    }
    // The wider line breaks end HTML lines but not Python ones.
    const QString separated = QString::fromUtf16(u"<a>\u2028<b>");
    EXPECT_EQ(rows(Symbol::htmlSymbols(separated)), QStringList({"1:1:tag:a <a> 0", "2:1:tag:b <b> 1"}));
}

TEST(OutlineSymbols, SymbolSpans)
{
    using R = QuelboTextRange;
    const QString python = "class A:\n    def f(self):\n        pass\ndef g():\n    pass";
    // A symbol reaches to the next one at the same or a lower depth, or to the end of the text.
    // The class covers 0 to 39, where "def g" starts, and its method covers 9 to 39, counted from
    // the line start and not from "def".
    EXPECT_EQ(Symbol::symbolRanges(python, L::python), (QList<R>{{0, 39}, {9, 30}, {39, 17}}));
    const QString markdown = "# A\nx\n## B\ny\n";
    EXPECT_EQ(Symbol::symbolRanges(markdown, L::markdown), (QList<R>{{0, 13}, {6, 7}}));
    EXPECT_TRUE(Symbol::symbolRanges("", L::python).isEmpty());
    EXPECT_TRUE(Symbol::symbolRanges("def f(): pass", L::plainText).isEmpty());
}

TEST(OutlineSymbols, Helpers)
{
    // Spaces and an empty middle part are kept; only a blank last part is dropped.
    EXPECT_EQ(Symbol::splitTopLevelCommas(u"a, (b, c), , d ,  "), QStringList({"a", " (b, c)", " ", " d "}));
    // A closing bracket without an opening one leaves the nesting off zero, so the comma after it
    // does not split.
    EXPECT_EQ(Symbol::splitTopLevelCommas(u")a,b"), QStringList({")a,b"}));
    // Curly and square brackets count, round ones and quoted ones do not: two opened minus one
    // closed gives 1.
    EXPECT_EQ(Symbol::bracketDelta(u"{ \"{\" [ 'x\\'}' `]` ( }"), 1);
    // A backslash outside quotes does not escape the quote, so the brace counts as quoted text.
    EXPECT_EQ(Symbol::bracketDelta(u"\\\"{"), 0);
    EXPECT_EQ(Symbol::htmlTagDetail("p", ""), "<p>");
    EXPECT_EQ(Symbol::htmlTagDetail("div", " ID=\"m\" class=\"a b\""), "<div#m.a.b>");
    EXPECT_EQ(Symbol::pythonSignature("f", u"(self)"), "f(self)");
    // Parentheses in the wrong order count as no parameter list.
    EXPECT_EQ(Symbol::pythonSignature("f", u")("), "f()");
    // A tab counts as four columns, and the two spaces bring the width to 6.
    EXPECT_EQ(Symbol::indentationWidth(u"\t  x"), 6);
}
