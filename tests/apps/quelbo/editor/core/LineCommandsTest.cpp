/*
 * Checks editor line commands against texts that carry their own caret and selection marks. A
 * row's marked text is parsed into plain text and a selection, the command is performed on these,
 * and the resulting change is rendered back into marked text. One string comparison thus covers
 * both the new text and the new selection. The last test runs a command on its own output, so the
 * selection left by the first run decides what the second one acts on.
 */
#include "MarkedText.h"

#include "apps/quelbo/editor/core/QuelboLineCommands.h"

#include <gtest/gtest.h>

using L = QuelboEditorLanguage;

namespace {

// Runs a command on a marked text; the result is the marked text after it,
// "beep" when it only beeps, and the input unchanged when nothing happens.
QString run(const QString &command, const QString &marked, L language = L::python)
{
    // Only the first selection is used, so the marked text needs at least one caret or bracket
    // pair; first() must not be called on an empty list.
    const MarkedText before = MarkedText::parse(marked);
    const auto outcome = QuelboLineCommands::perform(command, before.text, before.selections.first(), language);
    // An empty outcome means the command name was not recognised, which differs from a known
    // command that changes nothing. It must be tested before the outcome is dereferenced.
    if (!outcome)
        return "unknown";
    if (outcome->beep)
        return "beep";
    if (!outcome->change)
        return marked;
    // For "a\nb‸" and movelinesup the selection going in is {3, 0}; the applied text "b\na" with
    // the selection {0, 1} renders as "⟦b⟧\na".
    return MarkedText{outcome->change->applied(before.text), {outcome->change->selection}}.render();
}

struct Case
{
    QString command;
    L language;
    QString before;
    QString after;
};

} // namespace

TEST(LineCommands, Table)
{
    // Expected brackets show how far a command widens the selection: commenting "⟦x = 1\n\n  #
    // y⟧\n" also takes in the last line break. Uncommenting removes at most one space after the
    // marker, so "#a" gives "a" and "#  c" gives " c".
    const QList<Case> cases = {
        // Comments by line marker: the direction is decided by the lines with content.
        {"togglecomment", L::python, "⟦x = 1\n\n  # y⟧\n", "⟦# x = 1\n\n  # # y\n⟧"},
        {"togglecomment", L::python, "⟦#a\n# b\n#  c⟧", "⟦a\nb\n c⟧"},
        {"togglecomment", L::python, "⟦# a\n   \n# b⟧", "⟦a\n   # \nb⟧"},
        {"togglecomment", L::python, "⟦a\r\n\r\nb⟧", "⟦# a\r\n\r\n# b⟧"},
        {"togglecomment", L::javascript, "  fo‸o();\nbar", "⟦  // foo();\n⟧bar"},
        {"togglecomment", L::javascript, "  // fo‸o();", "⟦  foo();⟧"},
        // Block markers wrap the caret's line, or the selection, without spaces.
        {"togglecomment", L::css, "a‸ {}\nb {}", "/*⟦a {}\n⟧*/b {}"},
        {"togglecomment", L::css, "/*⟦a {}\n⟧*/b {}", "/*/*⟦a {}\n⟧*/*/b {}"},
        {"togglecomment", L::html, "⟦<!-- x -->⟧", "⟦ x ⟧"},
        {"togglecomment", L::markdown, "<!-- x -->‸", "⟦ x ⟧"},
        {"togglecomment", L::json, "{‸}", "beep"},
        {"togglecomment", L::plainText, "a‸", "beep"},
        // Duplicate.
        {"duplicateSelection", L::python, "a\nb‸", "a\nb\n⟦b⟧"},
        {"duplicateSelection", L::python, "‸ab\ncd", "ab\n⟦ab\n⟧cd"},
        {"duplicateSelection", L::python, "a⟦bc⟧d", "abc⟦bc⟧d"},
        {"duplicateSelection", L::python, "a\n‸", "a\n‸"},
        {"duplicateSelection", L::python, QString::fromUtf16(u"\U0001F600‸"), QString::fromUtf16(u"\U0001F600\n⟦\U0001F600⟧")},
        // Move lines.
        {"movelinesdown", L::python, "a\nb‸", "a\nb‸"},
        {"movelinesup", L::python, "a‸\nb", "a‸\nb"},
        {"movelinesup", L::python, "a\nb‸", "⟦b⟧\na"},
        {"movelinesdown", L::python, "‸a\nb\nc", "b\n⟦a\n⟧c"},
        {"movelinesdown", L::python, "‸a\nb", "b\n⟦a⟧"},
        {"movelinesup", L::python, "a\r\nb‸", "⟦b⟧\r\na"},
        {"movelinesup", L::python, "a\r\nb\r\nc‸\r\n", "a\r\n⟦c\r\n⟧b\r\n"},
        // Join lines.
        {"joinlines", L::python, "‸def f():\n        return 1", "⟦def f(): return 1⟧"},
        {"joinlines", L::python, "a\nb\n‸c", "a\nb\n‸c"},
        {"joinlines", L::python, "‸a\rb", "‸a\rb"},
        {"joinlines", L::python, "⟦a\n  b\n  c⟧\nd", "⟦a b c⟧\nd"},
        {"joinlines", L::python, "‸a\r\n   b\r\nc", "⟦a b⟧\r\nc"},
        {"joinlines", L::python, "‸", "‸"},
        // Toggle case.
        {"togglecase", L::python, "my‸Var x", "⟦MYVAR⟧ x"},
        {"togglecase", L::python, "‸ABC", "⟦abc⟧"},
        {"togglecase", L::python, "‸123", "‸123"},
        {"togglecase", L::python, "$fo‸o_1 y", "⟦$FOO_1⟧ y"},
        {"togglecase", L::python, "⟦straße⟧", "⟦STRASSE⟧"},
        {"togglecase", L::python, QString::fromUtf16(u"cafe\u0301‸"), QString::fromUtf16(u"⟦CAFE\u0301⟧")},
        {"togglecase", L::python, "a  ‸  b", "a  ‸  b"},
        {"nosuchcommand", L::python, "a‸", "unknown"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.command, c.before, c.language), c.after) << c.command.toStdString() << ": " << c.before.toStdString();
}

TEST(LineCommands, ToggleCommentTwiceRestoresPythonLines)
{
    const QString original = "if a:\n\n  # note\n    b = 1\n";
    // The second run needs the selection that the first one left, because that is what makes it
    // cover the same lines. The "  # note" line becomes "  # # note" first, so removing one marker
    // brings the note back.
    const MarkedText first = MarkedText::parse(run("togglecomment", "⟦" + original + "⟧"));
    const QString again = run("togglecomment", first.render());
    EXPECT_EQ(MarkedText::parse(again).text, original);
}
