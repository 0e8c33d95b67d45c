/*
 * Checks the edit computed between two texts from both sides: applied to the old text it must give
 * the new one, and its range in lines and characters must name the same stretch as its plain
 * offsets. A small separate reader turns positions back into offsets, so the edit's line counting
 * is not measured by itself. One test runs a table of short texts with awkward line ends and
 * surrogate pairs, the other pins the exact edit in a large text.
 */
#include "libs/language_server/QuelboLanguageTextEdit.h"

#include <gtest/gtest.h>

namespace {

using Position = QuelboLanguageTextEdit::Position;

// Where an LSP position lands in a text, read the way a language server
// reads it: "\n", "\r\n" and a lone "\r" each end a line.
qsizetype offsetOf(const QString &text, Position position)
{
    qsizetype line = 0;
    qsizetype at = 0;
    while (line < position.line && at < text.size()) {
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
            ++at;
        if (text[at] == u'\n' || text[at] == u'\r')
            ++line;
        ++at;
    }
    return at + position.character;
}

} // namespace

TEST(LanguageTextEdit, TheEditMakesTheNewTextAndItsRangeSaysWhereItStands)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Both characters share their high surrogate and differ in the low one, so a comparison unit
    // by unit would start the edit inside the pair.
    const QString wink = QString::fromUtf8("\xF0\x9F\x98\x89");
    const struct {
        const char *what;
        QString before;
        QString after;
    } cases[] = {
        {"a character typed mid-line", QStringLiteral("def f():\n    return 1\n"), QStringLiteral("def f():\n    return 12\n")},
        {"a line deleted", QStringLiteral("a\nb\nc\n"), QStringLiteral("a\nc\n")},
        {"typing at the very start", QStringLiteral("x = 1\n"), QStringLiteral("# x = 1\n")},
        {"typing at the very end", QStringLiteral("x = 1"), QStringLiteral("x = 1\n")},
        {"a repeated letter", QStringLiteral("aaaa"), QStringLiteral("aaaaa")},
        {"from nothing", QString(), QStringLiteral("print(1)\n")},
        {"to nothing", QStringLiteral("print(1)\n"), QString()},
        {"the same text", QStringLiteral("same\n"), QStringLiteral("same\n")},
        {"only a low surrogate differs", QStringLiteral("s = '") + smile + QStringLiteral("'\n"),
         QStringLiteral("s = '") + wink + QStringLiteral("'\n")},
        {"after a wide character on its line", QStringLiteral("s = '") + smile + QStringLiteral("' + a\n"),
         QStringLiteral("s = '") + smile + QStringLiteral("' + ab\n")},
        {"a line feed after a lone carriage return", QStringLiteral("a\rb\n"), QStringLiteral("a\r\nb\n")},
        {"the line feed of a CRLF removed", QStringLiteral("a\r\nb\n"), QStringLiteral("a\rb\n")},
        {"lines with CRLF and lone CR", QStringLiteral("a\r\nb\rc\nd = 1\n"), QStringLiteral("a\r\nb\rc\nd = 2\n")},
        {"a CRLF typed before a CRLF", QStringLiteral("a\r\nb"), QStringLiteral("a\r\n\r\nb")},
    };
    for (const auto &c : cases) {
        const QuelboLanguageTextEdit edit = QuelboLanguageTextEdit::between(c.before, c.after);
        EXPECT_EQ(edit.appliedTo(c.before), c.after) << c.what;
        // The range names the same stretch of the old text as the offsets.
        EXPECT_EQ(offsetOf(c.before, edit.startPosition), edit.start) << c.what;
        EXPECT_EQ(offsetOf(c.before, edit.endPosition), edit.end) << c.what;
        // Never half a character or half a line break on either side.
        for (const QString *text : {&c.before, &c.after}) {
            // The text before the start is common to both sides, so in the new text the edit ends
            // at its start plus the length of what was inserted.
            for (const qsizetype at : {edit.start, text == &c.before ? edit.end : edit.start + edit.text.size()}) {
                if (at <= 0 || at >= text->size())
                    continue;
                EXPECT_FALSE(text->at(at - 1).isHighSurrogate() && text->at(at).isLowSurrogate()) << c.what;
                EXPECT_FALSE(text->at(at - 1) == u'\r' && text->at(at) == u'\n') << c.what;
            }
        }
    }
}

TEST(LanguageTextEdit, AnEditInABigTextIsOnlyWhatChanged)
{
    QString before;
    for (int i = 0; i < 20000; ++i)
        before += QStringLiteral("value_%1 = %1\n").arg(i);
    QString after = before;
    after.insert(before.indexOf(QStringLiteral("value_10000 ")), QStringLiteral("# note\n"));
    const QuelboLanguageTextEdit edit = QuelboLanguageTextEdit::between(before, after);
    EXPECT_EQ(edit.text, QStringLiteral("# note\n"));
    EXPECT_EQ(edit.startPosition, (Position{10000, 0}));
    EXPECT_EQ(edit.endPosition, edit.startPosition);
    EXPECT_EQ(edit.appliedTo(before), after);
}
