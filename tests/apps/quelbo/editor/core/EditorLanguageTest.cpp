/*
 * Checks how a file name selects an editor language and what that language then decides about the
 * text before the cursor: completion words, list continuation, extra indentation and open
 * brackets. The tests share no state and can run in any order. Those with many inputs loop over a
 * table and name the failing input, and because they use EXPECT, one wrong row does not hide the
 * others.
 */
#include "apps/quelbo/editor/core/QuelboEditorLanguage.h"

#include <gtest/gtest.h>

using L = QuelboEditorLanguage;

TEST(EditorLanguage, IsChosenFromTheFileExtension)
{
    // The last extension decides, whatever its case: types.d.ts goes by "ts" and archive.tar.gz by
    // "gz", which has no language. A name such as ".py" is a hidden file without an extension, so
    // it is plain text.
    const QList<std::pair<QString, L>> cases = {
        {"/p/Notes.MD", L::markdown},       {"/p/types.d.ts", L::javascript}, {"/p/App.tsx", L::javascript},
        {"/p/settings.jsonc", L::json},     {"/p/archive.tar.gz", L::plainText}, {"/p/Makefile", L::plainText},
        {"/p/main.py", L::python},          {"/p/stub.pyi", L::python},       {"/p/a.xhtml", L::html},
        {"/p/site.scss", L::css},           {"/p/.py", L::plainText},         {"/p/über.mdown", L::markdown},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(L::fromFileUrl(QUrl::fromLocalFile(path)), expected) << path.toStdString();
    EXPECT_EQ(L::fromFileUrl(std::nullopt), L::plainText);
}

TEST(EditorLanguage, RawValuesRoundTripAndUnknownGivesNone)
{
    // fromRawValue gives an optional, and an empty one compares unequal to a language, so a value
    // that fails to parse fails here too.
    for (L language : L::allCases())
        EXPECT_EQ(L::fromRawValue(language.rawValue()), language);
    EXPECT_EQ(L(L::plainText).rawValue(), "plainText");
    EXPECT_FALSE(L::fromRawValue("Python").has_value());
}

TEST(EditorLanguage, CompletionWordsPerLanguage)
{
    // These counts are exact, so adding or dropping a completion word means changing the number
    // here as well.
    EXPECT_EQ(L(L::python).completionWords().size(), 80);
    EXPECT_EQ(L(L::html).completionWords().size(), 65);
    EXPECT_EQ(L(L::css).completionWords().size(), 34);
    EXPECT_EQ(L(L::javascript).completionWords().size(), 54);
    EXPECT_EQ(L(L::json).completionWords(), QStringList({"true", "false", "null"}));
    EXPECT_TRUE(L(L::plainText).completionWords().isEmpty());
}

TEST(EditorLanguage, MarkdownListItems)
{
    // The marker keeps its trailing space, and a task box stays part of the content, so indent,
    // marker and content joined give the line back.
    const auto bullet = L::markdownListItem("  - [ ] task");
    ASSERT_TRUE(bullet);
    EXPECT_EQ(bullet->indent, "  ");
    EXPECT_EQ(bullet->marker, "- ");
    EXPECT_FALSE(bullet->number);
    EXPECT_EQ(bullet->content, "[ ] task");

    const auto numbered = L::markdownListItem("09. x");
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->number, 9);

    // Twenty nines do not fit in 64 bits. The line still counts as a list item, but without a
    // number.
    const auto huge = L::markdownListItem("99999999999999999999. x");
    ASSERT_TRUE(huge);
    EXPECT_FALSE(huge->number);
    EXPECT_FALSE(L::markdownListItem("-item"));
}

TEST(EditorLanguage, ListEndAndContinuation)
{
    // An empty optional means that the line is not handled as a list, while an empty string is a
    // real answer. `termination` is what remains of an item without content, as "  - " leaves its
    // two spaces of indent.
    struct Case
    {
        L language;
        QString prefix;
        std::optional<QString> termination;
        std::optional<QString> continuation;
    };
    // Numbers go up by one, so "  3. item" gives "  4. " and "09. x" gives "10. ".
    // 9223372036854775807 is the largest signed 64-bit value; adding one would overflow, so that
    // marker is repeated as written, as is the one too long to parse. A task box is not carried
    // over to the next item.
    const QList<Case> cases = {
        {L::markdown, "  - ", "  ", ""},
        {L::markdown, "- [ ] task", std::nullopt, "- "},
        {L::markdown, "1. one", std::nullopt, "2. "},
        {L::markdown, "  3. item", std::nullopt, "  4. "},
        {L::markdown, "09. x", std::nullopt, "10. "},
        {L::markdown, "99999999999999999999. x", std::nullopt, "99999999999999999999. "},
        {L::markdown, "9223372036854775807. last", std::nullopt, "9223372036854775807. "},
        {L::markdown, "* \t", "", ""},
        {L::markdown, "plain text", std::nullopt, std::nullopt},
        {L::python, "* a", std::nullopt, std::nullopt},
        {L::plainText, "- ", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(L(c.language).listTerminationText(c.prefix), c.termination) << c.prefix.toStdString();
        EXPECT_EQ(L(c.language).listContinuation(c.prefix), c.continuation) << c.prefix.toStdString();
    }
}

TEST(EditorLanguage, ExtraIndentationAfterBlockOpeners)
{
    // The end of the line decides for Python, so a comment after the colon stops the indent,
    // although folding still accepts such a header. Brackets inside strings do not count. In HTML,
    // void elements such as br do not indent in either case, and "</DIV><div>" does not although
    // it ends with an opening tag.
    const QList<std::tuple<L, QString, bool>> cases = {
        {L::python, "    if ready:", true},
        {L::python, "if ready:  # note", false},
        {L::python, "call(a,", true},
        {L::python, "print('(')", false},
        {L::python, "x = 1", false},
        {L::html, "<div class='box'>", true},
        {L::html, "<br>", false},
        {L::html, "<IMG src=x>", false},
        {L::html, "<p>text</p>", false},
        {L::html, "</DIV><div>", false},
        {L::html, "<section>  ", true},
        {L::javascript, "const s = '{';", false},
        {L::javascript, "if (a) {", true},
        {L::json, "\"a\": [", true},
        {L::css, "a {", true},
        {L::markdown, "# Title:", false},
        {L::plainText, "x:", false},
    };
    for (const auto &[language, prefix, expected] : cases)
        EXPECT_EQ(L(language).shouldIndentAfter(prefix), expected) << prefix.toStdString();
}

TEST(EditorLanguage, UnclosedBrackets)
{
    // A closer of the wrong kind does not close anything, so "(]" stays open. Brackets after a
    // backslash or inside quotes or backticks are passed over.
    const QList<std::pair<QString, bool>> cases = {
        {"a\\(b", false},
        {"(]", true},
        {"f(a, [1, 2])", false},
        {"'(' + \"[\"", false},
        {"`${(`", false},
        {"x = {", true},
        // A combining mark makes the bracket part of another character.
        {QString::fromUtf16(u"(\u0301"), false},
        {QString::fromUtf16(u"\U0001F600("), true},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(L::hasUnclosedBracket(text), expected) << text.toStdString();
}

TEST(EditorLanguage, HtmlVoidElements)
{
    // Void elements have no closing tag, which is why "<br>" asks for no extra indent in the test
    // above.
    EXPECT_EQ(L::htmlVoidElements().size(), 14);
    EXPECT_TRUE(L::htmlVoidElements().contains("wbr"));
    EXPECT_FALSE(L::htmlVoidElements().contains("div"));
}
