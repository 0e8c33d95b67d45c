// How an assistant reply is cut into blocks, line by line.
#include "apps/quelbo/assistant/views/QuelboAssistantMarkdownBlock.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

// Failures name the blocks.
void PrintTo(const QuelboAssistantMarkdownBlock &block, std::ostream *out)
{
    static const char *kinds[] = {"heading", "paragraph", "listItem", "code"};
    *out << kinds[int(block.kind)] << "(" << block.level << ", '" << block.marker.toStdString() << "', " << block.indentation << ", '"
         << block.text.toStdString() << "')";
}

namespace {

using Block = QuelboAssistantMarkdownBlock;

struct Case {
    const char *name;
    QString markdown;
    QList<Block> blocks;
};

QString bullet() { return QStringLiteral("\u2022"); }

} // namespace

TEST(AssistantMarkdownBlockTest, CutsRepliesIntoBlocks)
{
    const QList<Case> cases{
        {"empty text", QString(), {}},
        {"lines join into a paragraph until a blank line", QStringLiteral("Intro\nmore text\n\nNext"),
         {Block::paragraph(QStringLiteral("Intro more text")), Block::paragraph(QStringLiteral("Next"))}},
        {"a heading", QStringLiteral("## Title"), {Block::heading(2, QStringLiteral("Title"))}},
        {"no space after the signs", QStringLiteral("##Title"), {Block::paragraph(QStringLiteral("##Title"))}},
        {"seven signs", QStringLiteral("####### Seven"), {Block::paragraph(QStringLiteral("####### Seven"))}},
        {"a lone sign", QStringLiteral("#"), {Block::paragraph(QStringLiteral("#"))}},
        {"signs and a trailing blank", QStringLiteral("## "), {Block::paragraph(QStringLiteral("##"))}},
        {"only the first space goes", QStringLiteral("#  Two spaces"), {Block::heading(1, QStringLiteral(" Two spaces"))}},
        {"two spaces indent one step", QStringLiteral("  - item"), {Block::listItem(bullet(), 1, QStringLiteral("item"))}},
        {"a tab indents two steps", QStringLiteral("\t* item"), {Block::listItem(bullet(), 2, QStringLiteral("item"))}},
        {"indentation stops at four", QStringLiteral("          + item"), {Block::listItem(bullet(), 4, QStringLiteral("item"))}},
        {"an ordered item", QStringLiteral("10. Tenth"), {Block::listItem(QStringLiteral("10."), 0, QStringLiteral("Tenth"))}},
        {"other numerals count as digits", QStringLiteral("\u0663. Third"),
         {Block::listItem(QStringLiteral("\u0663."), 0, QStringLiteral("Third"))}},
        {"a decimal number", QStringLiteral("1.5 is a number"), {Block::paragraph(QStringLiteral("1.5 is a number"))}},
        {"a number and a stop alone", QStringLiteral("1."), {Block::paragraph(QStringLiteral("1."))}},
        {"a letter before the stop", QStringLiteral("a. b"), {Block::paragraph(QStringLiteral("a. b"))}},
        {"a dash without a space", QStringLiteral("-item"), {Block::paragraph(QStringLiteral("-item"))}},
        {"a dash and a blank", QStringLiteral("- "), {Block::paragraph(QStringLiteral("-"))}},
        {"a paragraph ends before a heading, an item and a fence",
         QStringLiteral("one\n# Two\nthree\n- four\nfive\n```\nsix\n```"),
         {Block::paragraph(QStringLiteral("one")), Block::heading(1, QStringLiteral("Two")), Block::paragraph(QStringLiteral("three")),
          Block::listItem(bullet(), 0, QStringLiteral("four")), Block::paragraph(QStringLiteral("five")),
          Block::code(QStringLiteral("six"))}},
        {"a fence keeps indentation and drops the language",
         QStringLiteral("```python\ndef f():\n  return 1\n```"), {Block::code(QStringLiteral("def f():\n  return 1"))}},
        {"fenced lines are not Markdown", QStringLiteral("```\n# not a heading\n- not an item\n\n```"),
         {Block::code(QStringLiteral("# not a heading\n- not an item\n"))}},
        {"an empty fence", QStringLiteral("```\n```"), {Block::code(QString())}},
        {"a fence opened on the last line", QStringLiteral("Text\n```"),
         {Block::paragraph(QStringLiteral("Text")), Block::code(QString())}},
        {"a fence still streaming", QStringLiteral("```\nprint(1)"), {Block::code(QStringLiteral("print(1)"))}},
        {"carriage return and line feed leave a blank line between", QStringLiteral("a\r\nb"),
         {Block::paragraph(QStringLiteral("a")), Block::paragraph(QStringLiteral("b"))}},
        {"the Unicode line separators break lines", QStringLiteral("a\u2028\u2028b\u0085\u0085c"),
         {Block::paragraph(QStringLiteral("a")), Block::paragraph(QStringLiteral("b")), Block::paragraph(QStringLiteral("c"))}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Block::parse(c.markdown), c.blocks) << c.name;
}
