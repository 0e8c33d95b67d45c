/*
 * Checks what a key press does to small texts, and the selection, undo and identifier helpers
 * behind it. The table test writes text and selections as one string, where ‸ is a caret and ⟦ ⟧
 * enclose a selection. The press helper parses that string, asks the typing rules for an action,
 * carries the action out and renders the outcome back into the same notation. The rules leave the
 * text itself untouched, so a wrong result may come from the rule or from the step that applies
 * it. The later tests call the rules and the edit engine directly with numeric ranges.
 */
#include "MarkedText.h"

#include "apps/quelbo/editor/core/QuelboTypingRules.h"

#include <gtest/gtest.h>

using L = QuelboEditorLanguage;
using Action = QuelboTypingAction;

namespace {

enum class Key { returnKey, tab, backtab, backspace, type };

// Applies a key to a marked text and gives the marked text after it, or
// "platform" when the view's own handling is asked for.
QString press(L language, const QString &marked, Key key, const QString &typed = {})
{
    const MarkedText before = MarkedText::parse(marked);
    const QuelboTypingRules rules(language);
    Action action;
    switch (key) {
    case Key::returnKey: action = rules.insertNewline(before.text, before.selections); break;
    case Key::tab: action = rules.insertTab(before.text, before.selections); break;
    case Key::backtab: action = rules.insertBacktab(before.text, before.selections); break;
    case Key::backspace: action = rules.deleteBackward(before.text, before.selections); break;
    case Key::type: action = rules.insertText(before.text, before.selections, typed); break;
    }
    switch (action.kind) {
    // The input string comes back as it is, so this outcome looks the same as an action that
    // changes neither text nor selections.
    case Action::Kind::nothing: return marked;
    case Action::Kind::platform: return "platform";
    case Action::Kind::change:
        // A change carries a single selection, whereas the other two kinds that alter something
        // carry a list, so it is wrapped in one here.
        return MarkedText{action.change.applied(before.text), {action.change.selection}}.render();
    case Action::Kind::moveSelections: return MarkedText{before.text, action.selections}.render();
    case Action::Kind::replacements: {
        // The pieces are ranges in the text before the key; the engine works out where the carets
        // land in the new text.
        const auto result = QuelboEditEngine::applySelectionReplacements(before.text, action.replacements);
        return MarkedText{result.text, result.selections}.render();
    }
    }
    return {};
}

struct Case
{
    L language;
    QString before;
    Key key;
    // Read for Key::type alone; rows for the other keys leave it empty.
    QString typed;
    QString after;
};

} // namespace

// With several carets the rules decide for the group. In "f(‸)g(‸)" both carets step over their
// bracket, but in "f(‸)g‸" the second has none to step over, so both insert one. Carets that meet
// after a deletion stay separate: Backspace in "‸ab‸c‸" removes b and c and leaves carets at 0, 1
// and 1.
TEST(TypingRules, Table)
{
    // Indent stops lie four columns apart. Tab fills up to the next stop: two spaces after six
    // characters, four after eight, and two after the emoji, which counts as two columns. Backtab
    // removes a whole level, so six spaces become two, while Backspace goes back to the previous
    // stop, so six become four. Return splits "[‸)" although the brackets differ, but Backspace
    // deletes a pair only when they match.
    const QList<Case> cases = {
        // Return: keep the indentation, add a level after a block opener, split pairs.
        {L::python, "    if x:‸", Key::returnKey, {}, "    if x:\n        ‸"},
        {L::python, "    f(‸)", Key::returnKey, {}, "    f(\n        ‸\n    )"},
        {L::python, "x = [‸)", Key::returnKey, {}, "x = [\n    ‸\n)"},
        {L::python, "    x = 1‸\r\ny", Key::returnKey, {}, "    x = 1\n    ‸\r\ny"},
        {L::python, "\tx = ⟦1⟧", Key::returnKey, {}, "\tx = \n\t‸"},
        {L::plainText, "  a:‸", Key::returnKey, {}, "  a:\n  ‸"},
        {L::html, "<div class='a'>‸</div>", Key::returnKey, {}, "<div class='a'>\n    ‸\n</div>"},
        {L::html, "<br>‸</br>", Key::returnKey, {}, "<br>\n‸</br>"},
        {L::html, "<p>‸ </P >", Key::returnKey, {}, "<p>\n    ‸\n </P >"},
        {L::markdown, "  - ‸", Key::returnKey, {}, "  ‸"},
        {L::markdown, "3. item‸", Key::returnKey, {}, "3. item\n4. ‸"},
        {L::python, "a:‸\nb:‸", Key::returnKey, {}, "a:\n    ‸\nb:\n    ‸"},
        {L::markdown, "- ‸\n- x‸", Key::returnKey, {}, "‸\n- x\n- ‸"},
        // Tab and Backtab.
        {L::python, "abcdef‸", Key::tab, {}, "abcdef  ‸"},
        {L::python, "abcdefgh‸", Key::tab, {}, "abcdefgh    ‸"},
        {L::python, QString::fromUtf16(u"\U0001F600‸"), Key::tab, {}, QString::fromUtf16(u"\U0001F600  ‸")},
        {L::python, "⟦a\nb⟧", Key::tab, {}, "⟦    a\n    b⟧"},
        {L::python, "ab‸\nabcde‸", Key::tab, {}, "ab  ‸\nabcde   ‸"},
        {L::python, "\t  x‸", Key::backtab, {}, "⟦  x⟧"},
        {L::python, "      x‸", Key::backtab, {}, "⟦  x⟧"},
        {L::python, "⟦a\n\n      b⟧", Key::backtab, {}, "⟦a\n\n  b⟧"},
        {L::python, "⟦  a\r\n\r\n  b⟧", Key::tab, {}, "⟦      a\r\n\r\n      b⟧"},
        {L::python, "a‸\nb‸\nc", Key::backtab, {}, "⟦a\nb\n⟧c"},
        // Pairs, stepping over, escaped quotes and closing tags.
        {L::python, "⟦word⟧", Key::type, "(", "(⟦word⟧)"},
        {L::python, "f(‸)", Key::type, ")", "f()‸"},
        {L::python, "\\‸", Key::type, "\"", "\\\"‸"},
        {L::python, "\\‸", Key::type, "`", "\\`‸`"},
        {L::python, "a‸", Key::type, "x", "ax‸"},
        {L::python, "a‸", Key::type, QString::fromUtf16(u"e\u0301"), QString::fromUtf16(u"ae\u0301‸")},
        {L::html, "<section‸", Key::type, ">", "<section>‸</section>"},
        {L::html, "<Sec-1 id='x'‸", Key::type, ">", "<Sec-1 id='x'>‸</Sec-1>"},
        {L::html, "<img src=x‸", Key::type, ">", "<img src=x>‸"},
        {L::python, "<section‸", Key::type, ">", "<section>‸"},
        {L::python, "‸a‸b‸", Key::type, "(", "(‸)a(‸)b(‸)"},
        {L::python, "‸\"a‸\"b‸\"", Key::type, "\"", "\"‸\"\"a\"‸\"\"b\"‸\"\""},
        {L::python, "f(‸)g(‸)", Key::type, ")", "f()‸g()‸"},
        {L::python, "f(‸)g‸", Key::type, ")", "f()‸)g)‸"},
        // Backspace.
        {L::python, "(‸)", Key::backspace, {}, "‸"},
        {L::python, "(‸]", Key::backspace, {}, "platform"},
        {L::python, "‸ab‸c‸", Key::backspace, {}, "‸a‸‸"},
        {L::python, QString::fromUtf16(u"\U0001F600‸a\U0001F600‸"), Key::backspace, {}, "‸a‸"},
        {L::python, "a⟦bc⟧d‸", Key::backspace, {}, "a‸‸"},
        // Backspace in leading indentation goes back to the previous indent
        // stop; past the indentation, or over a tab, it takes one character.
        {L::python, "if x:\n        ‸y", Key::backspace, {}, "if x:\n    ‸y"},
        {L::python, "      ‸", Key::backspace, {}, "    ‸"},
        {L::python, "    ‸", Key::backspace, {}, "‸"},
        {L::python, "\t  ‸x", Key::backspace, {}, "\t‸x"},
        {L::python, "\t‸x", Key::backspace, {}, "platform"},
        {L::python, "x = 1    ‸", Key::backspace, {}, "platform"},
        {L::python, " ‸", Key::backspace, {}, "platform"},
        {L::python, "    ‸a\n        ‸b", Key::backspace, {}, "‸a\n    ‸b"},
    };
    for (const Case &c : cases) {
        // EXPECT lets the remaining rows run after a failure. The key is printed as its enum
        // number, from 0 for returnKey to 4 for type.
        EXPECT_EQ(press(c.language, c.before, c.key, c.typed), c.after)
            << c.before.toStdString() << " + " << int(c.key) << " " << c.typed.toStdString();
    }
}

TEST(TypingRules, ClosingTagAndTagPairHelpers)
{
    const QuelboTypingRules html(L::html);
    // Position 20 is the end of the text, inside the unfinished span tag. The answer starts with
    // the ">" being typed; at position 5 of "<div>" the tag is already closed, so there is none.
    EXPECT_EQ(html.htmlClosingTag("<div><span class='x'", 20), QString("></span>"));
    EXPECT_FALSE(html.htmlClosingTag("<div>", 5));
    EXPECT_FALSE(html.htmlClosingTag("<BR", 3));
    // Tag names match whatever their case, and the spaces before and the line break after do not
    // matter.
    EXPECT_TRUE(html.isBetweenHTMLTags("  <ul>", u"</UL>\n"));
    EXPECT_FALSE(html.isBetweenHTMLTags("<ul>", u"</ol>"));
    EXPECT_FALSE(QuelboTypingRules(L::markdown).isBetweenHTMLTags("<ul>", u"</ul>"));
}

TEST(TypingRules, SeveralCursorEditsUndoAsOneStep)
{
    const MarkedText before = MarkedText::parse("‸a‸b‸");
    const Action action = QuelboTypingRules(L::python).insertText(before.text, before.selections, "(");
    ASSERT_EQ(action.kind, Action::Kind::replacements);
    const auto result = QuelboEditEngine::applySelectionReplacements(before.text, action.replacements);

    QList<QuelboUndoEdit> edits;
    for (const auto &piece : action.replacements)
        edits.append({piece.range, piece.text});
    // The second argument is the text the given edits apply to, because the inverse must put back
    // characters taken from there.
    const QList<QuelboUndoEdit> undo = QuelboEditEngine::inverseEdits(edits, before.text);
    QString undone = result.text;
    // Going from last to first keeps the earlier ranges valid. The pairs in "()a()b()" start at 0,
    // 3 and 6; removing the first one first would move the second from 3 to 1.
    for (qsizetype i = undo.size() - 1; i >= 0; --i)
        undone.replace(undo[i].range.location, undo[i].range.length, undo[i].replacement);
    EXPECT_EQ(undone, before.text);

    // Redo is the inverse of the undo, taken against the restored text.
    const QList<QuelboUndoEdit> redo = QuelboEditEngine::inverseEdits(undo, result.text);
    QString redone = undone;
    for (qsizetype i = redo.size() - 1; i >= 0; --i)
        redone.replace(redo[i].range.location, redo[i].range.length, redo[i].replacement);
    EXPECT_EQ(redone, result.text);
}

TEST(TypingRules, SelectionsAreSortedAndMerged)
{
    using Range = QuelboTextRange;
    // Ranges are a start and a length. {2, 4} ends at 6, so a caret at 3 is absorbed but one at 6
    // stays. Ranges that merely touch stay apart too, while {0, 4} and {2, 4} overlap and join
    // into {0, 6}.
    const QList<std::pair<QList<Range>, QList<Range>>> cases = {
        {{{5, 0}, {1, 0}, {5, 0}}, {{1, 0}, {5, 0}}},
        {{{2, 4}, {3, 0}}, {{2, 4}}},
        {{{2, 4}, {6, 0}}, {{2, 4}, {6, 0}}},
        {{{0, 3}, {3, 2}}, {{0, 3}, {3, 2}}},
        {{{0, 4}, {2, 4}}, {{0, 6}}},
    };
    for (const auto &[input, merged] : cases)
        EXPECT_EQ(QuelboEditEngine::sortedMergedSelections(input), merged);
}

TEST(TypingRules, IdentifierRange)
{
    // Positions count UTF-16 units, so the emoji fills 0 and 1 and "ab" starts at 2. A position
    // between two spaces gives an empty range there, and 99 is brought back to the end of "abc".
    const QList<std::tuple<QString, qsizetype, QuelboTextRange>> cases = {
        {"x = $foo_1 + y", 7, {4, 6}},
        {"a  b", 2, {2, 0}},
        {"", 0, {0, 0}},
        {QString::fromUtf16(u"\U0001F600ab"), 3, {2, 2}},
        {"abc", 99, {0, 3}},
    };
    for (const auto &[text, position, range] : cases)
        EXPECT_EQ(QuelboEditEngine::identifierRange(position, text), range) << text.toStdString();
}
