// The code view's cursor list, multi-range edits with their undo, key
// routing, selection growing and completion, driven as a user would.
#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboWrappingTextLayout.h"
#include "apps/quelbo/foundation/widgets/QuelboCaretRest.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using Range = QuelboTextRange;

// Fixture whose view is shown, active and focused before a test body starts. Tests act through key
// and mouse events or the view's own calls, then compare text, selections and undo results. Ranges
// are written as start and length, so {8, 3} covers offsets 8 to 10 and a length of 0 is a bare
// caret.
class CodeTextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(600, 400);
        view.show();
        // The open list hides itself whenever its editor has no focus.
        view.activateWindow();
        // A fatal failure in SetUp makes gtest skip the test body, so a window that never becomes
        // active shows up here and not as puzzling list failures later.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
    }
    // Resets text, undo history and language between cases. The history is cleared after the text
    // is set, so an Undo in a test cannot go back past the loaded text. Other state a test sets,
    // such as languageCompletionWords, is not touched here and has to be reset by the test itself.
    void load(const QString &text, QuelboEditorLanguage language = QuelboEditorLanguage::python)
    {
        view.setPlainText(text);
        view.clearUndoHistory();
        view.language = language;
    }
    QuelboCodeEditorView view;
};

TEST_F(CodeTextViewTest, AThreeCaretEditIsUndoneByOneUndoWithTheThreeCaretsBack)
{
    load(QStringLiteral("a\nb\nc\n"));
    // The three offsets are the line starts: "a" is at 0, "b" at 2 and "c" at 4, with a newline
    // after each letter.
    view.applySelections({{0, 0}, {2, 0}, {4, 0}});
    ASSERT_EQ(view.activeSelections(), (QList<Range>{{0, 0}, {2, 0}, {4, 0}}));
    QTest::keyClicks(&view, QStringLiteral("x"));
    EXPECT_EQ(view.text(), QStringLiteral("xa\nxb\nxc\n"));
    // A caret moves by its own insertion plus those before it: 0 becomes 1, 2 becomes 2 + 1 + 1 =
    // 4, and 4 becomes 4 + 2 + 1 = 7.
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{1, 0}, {4, 0}, {7, 0}}));
    // The first caret, at 1, is missing from this list because it is the editor's own text cursor;
    // just the additional ones are drawn separately.
    EXPECT_EQ(view.drawnExtraCarets(), (QList<qsizetype>{4, 7}));

    QTest::keySequence(&view, QKeySequence::Undo);
    EXPECT_EQ(view.text(), QStringLiteral("a\nb\nc\n"));
    // Undo has to bring back the carets as well as the text, so that the user can go on typing at
    // all three places.
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{0, 0}, {2, 0}, {4, 0}}));

    QTest::keySequence(&view, QKeySequence::Redo);
    EXPECT_EQ(view.text(), QStringLiteral("xa\nxb\nxc\n"));
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{1, 0}, {4, 0}, {7, 0}}));
}

// The caret follows the application's carets: it blinks while the user
// works and holds still, shown, while they rest, so a window left open
// repaints nothing for it. A key sets it blinking again; a focus lost stops it.
TEST_F(CodeTextViewTest, TheCaretHoldsStillWhileTheApplicationsCaretsRestAndBlinksAgainAtAKey)
{
    using namespace std::chrono_literals;
    // A flash time of 0 means the desktop does not blink carets at all, and then none of the
    // blinking checks below could hold.
    const int desktopRate = QGuiApplication::styleHints()->cursorFlashTime();
    ASSERT_GT(desktopRate, 0) << "the desktop blinks carets";
    load(QStringLiteral("x = 1\ny = 2\n"));
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_TRUE(view.caretBlinks()) << "a focused editor's caret blinks";
    {
        // The block limits the life of this object. The checks after the closing brace rely on its
        // destruction to put the desktop's rate back.
        const QuelboCaretRest rest(*qApp, 0ms, 50ms);
        QTRY_VERIFY(!view.caretBlinks());
        // Taken while the caret rests on the second line. Up followed by Down returns it to that
        // same place, so an equal picture later means the caret came to rest in its shown state
        // again; one frozen in its hidden phase would differ.
        const QImage still = view.viewport()->grab().toImage();
        QTest::keyClick(&view, Qt::Key_Up);
        EXPECT_TRUE(view.caretBlinks());
        QTest::keyClick(&view, Qt::Key_Down);
        QTRY_VERIFY(!view.caretBlinks());
        EXPECT_EQ(view.viewport()->grab().toImage(), still) << "the resting caret is drawn where it stands";
    }
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), desktopRate);
    EXPECT_TRUE(view.caretBlinks()) << "with the desktop's rate back, it blinks again";

    view.clearFocus();
    // The key is sent straight to the widget, so it arrives even without the focus. It must not
    // restart the blinking as the key did inside the block above.
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_FALSE(view.caretBlinks()) << "an editor without the focus blinks nothing";
}

// A reported change names the revision it starts from, the one it leads to, and how many
// characters at the front and back stayed the same. Whoever applies such reports in sequence
// depends on all four values, so they are checked against the full text before and after every
// step.
TEST_F(CodeTextViewTest, EachReportedChangeKeepsTheEndsItClaims)
{
    load(QStringLiteral("def f(x):\n    return x\n\nvalue = f(2)\nprint(value)\n"));
    QString before = view.text();
    // Takes the change left over from loading, so that the first step is measured from this
    // revision.
    qint64 revision = view.takeTextChange().revision;
    // The steps run in order on one document, and each starts from the text the previous one left.
    // The offsets in a step therefore depend on the steps above it, and inserting or reordering
    // steps can move what they hit. The last step does nothing, to check that taking a change
    // without an edit keeps the revision.
    const struct {
        const char *name;
        std::function<void()> act;
    } steps[] = {
        {"typing", [&] { view.setSelectedRange({12, 0}); QTest::keyClicks(&view, QStringLiteral("ab")); }},
        {"backspace", [&] { QTest::keyClick(&view, Qt::Key_Backspace); }},
        {"three carets", [&] { view.applySelections({{0, 0}, {11, 0}, {25, 0}}); QTest::keyClicks(&view, QStringLiteral("#")); }},
        {"undo", [&] { QTest::keySequence(&view, QKeySequence::Undo); }},
        {"redo", [&] { QTest::keySequence(&view, QKeySequence::Redo); }},
        {"a line moved down", [&] { view.setSelectedRange({2, 0}); view.performLineCommand(QStringLiteral("movelinesdown")); }},
        {"a selection replaced", [&] { view.setSelectedRange({30, 5}); QTest::keyClicks(&view, QStringLiteral("zz")); }},
        {"the whole text replaced", [&] { view.replaceAllText(QStringLiteral("x = 1\n")); }},
        {"nothing", [] {}},
    };
    for (const auto &step : steps) {
        step.act();
        const QString after = view.text();
        const QuelboDocumentTextChange change = view.takeTextChange();
        EXPECT_EQ(change.previousRevision, revision) << step.name;
        // Holds in both directions: an edit must give a new revision, and no edit must keep the
        // old one.
        EXPECT_EQ(change.revision == revision, after == before) << step.name;
        // Without this, overlapping ends would go unnoticed. Going from "aa" to "aaa" with a
        // prefix of 2 and a suffix of 2 would pass both comparisons below, yet claim 4 unchanged
        // characters in a text of 2.
        ASSERT_LE(change.unchangedPrefix + change.unchangedSuffix, std::min(before.size(), after.size())) << step.name;
        EXPECT_EQ(after.left(change.unchangedPrefix), before.left(change.unchangedPrefix)) << step.name;
        EXPECT_EQ(after.right(change.unchangedSuffix), before.right(change.unchangedSuffix)) << step.name;
        // The next step must report this revision as its previous one, so the reports form a chain
        // without gaps.
        revision = change.revision;
        before = after;
    }
}

TEST_F(CodeTextViewTest, BackspaceAtSeveralCaretsIsOneStep)
{
    load(QStringLiteral("ab\ncd\n"));
    // Offsets 2 and 5 are the ends of the two lines, so the key takes "b" and "d".
    view.applySelections({{2, 0}, {5, 0}});
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(view.text(), QStringLiteral("a\nc\n"));
    // A single undo has to return both letters and both carets; one undo step per caret would
    // leave one line still shortened.
    view.undo();
    EXPECT_EQ(view.text(), QStringLiteral("ab\ncd\n"));
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{2, 0}, {5, 0}}));
}

TEST_F(CodeTextViewTest, ApplyingSelectionsChoosesCursorListOrMultipleSelection)
{
    load(QStringLiteral("0123456789"));
    struct Case {
        QList<Range> given;
        // What virtualSelections must hold: the complete list when there is a cursor list, the
        // editor's own range included, and nothing otherwise.
        QList<Range> virtualAfter;
        QList<Range> active;
    };
    // Results come back sorted by position whatever order was given. In the third case {40, 3}
    // lies past the ten characters and is clamped to {10, 0}, which equals the other entry. One
    // caret remains, and a single caret needs no cursor list.
    const QList<Case> cases{
        // A caret among ranges: the cursor list, first range on the platform.
        {{{5, 2}, {1, 0}}, {{1, 0}, {5, 2}}, {{1, 0}, {5, 2}}},
        // Non-empty ranges only: a multiple selection, no cursor list.
        {{{6, 2}, {1, 2}}, {}, {{1, 2}, {6, 2}}},
        // Beyond the end: clamped; duplicates collapse into one caret.
        {{{40, 3}, {10, 0}}, {}, {{10, 0}}},
        {{{3, 0}, {3, 0}, {7, 0}}, {{3, 0}, {7, 0}}, {{3, 0}, {7, 0}}},
    };
    // The view is not reloaded between cases, so a cursor list left by one case must be cleared by
    // the next call: the first case leaves two entries and the second expects none.
    for (const Case &c : cases) {
        view.applySelections(c.given);
        EXPECT_EQ(view.virtualSelections, c.virtualAfter);
        EXPECT_EQ(view.activeSelections(), c.active);
    }
}

TEST_F(CodeTextViewTest, NavigationKeysAndPlainClicksEndTheCursorList)
{
    for (const int key : {Qt::Key_Escape, Qt::Key_Home, Qt::Key_Left, Qt::Key_Down}) {
        load(QStringLiteral("one\ntwo\nthree\n"));
        // The first caret stands at 0, where Home and Left have nowhere to go. The cursor list
        // must end even though the key moves nothing.
        view.applySelections({{0, 0}, {4, 0}, {8, 0}});
        QTest::keyClick(&view, Qt::Key(key));
        EXPECT_TRUE(view.virtualSelections.isEmpty()) << key;
        EXPECT_TRUE(view.drawnExtraCarets().isEmpty());
    }
    load(QStringLiteral("one\ntwo\n"));
    view.applySelections({{0, 0}, {4, 0}});
    // Offset 5 lies inside "two", away from the carets at 0 and 4, so this is a click on plain
    // text.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.caretRect(5).center());
    EXPECT_TRUE(view.virtualSelections.isEmpty());
}

TEST_F(CodeTextViewTest, AltClickAddsACaretAndAClickOnAnExistingCaretChangesNothing)
{
    load(QStringLiteral("alpha\nbeta\n"));
    view.setSelectedRange({0, 0});
    // Offset 8 is between "e" and "t" of "beta". The point lies one pixel right of the caret's
    // centre and still resolves to 8.
    const QPoint onBeta = view.caretRect(8).center() + QPoint(1, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::AltModifier, onBeta);
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{0, 0}, {8, 0}}));
    // A second click on the same spot neither adds a duplicate caret nor takes the existing one
    // away.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::AltModifier, onBeta);
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{0, 0}, {8, 0}}));
}

TEST_F(CodeTextViewTest, ControlSpaceRunsOnlyTheInstalledAction)
{
    load(QStringLiteral("x"));
    QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
    // With no action installed the key combination is swallowed: it must not type a space.
    EXPECT_EQ(view.text(), QStringLiteral("x"));
    int asked = 0;
    view.requestLanguageCompletions = [&] { ++asked; };
    QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view.text(), QStringLiteral("x"));
}

TEST_F(CodeTextViewTest, SelectNextOccurrenceWalksThenWrapsWithoutChange)
{
    load(QStringLiteral("foo bar foo baz foo"));
    view.setSelectedRange({1, 0});
    // The first call does two things: it grows the bare caret to the word around it, {0, 3}, and
    // adds the next match at 8.
    view.selectNextOccurrence();
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{0, 3}, {8, 3}}));
    view.selectNextOccurrence();
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{0, 3}, {8, 3}, {16, 3}}));
    // All three matches are already selected, so the search wraps round to them and leaves the
    // selections alone.
    view.selectNextOccurrence();
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{0, 3}, {8, 3}, {16, 3}}));

    load(QStringLiteral("only once"));
    view.setSelectedRange({1, 0});
    view.selectNextOccurrence();
    // With no second match the caret stays as it was; it is not even grown to the word "only".
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{1, 0}}));
}

TEST_F(CodeTextViewTest, SelectAllOccurrencesIsLiteralAndTypingReplacesEach)
{
    load(QStringLiteral("cat = 1\nconcat = cat  # cat\n"));
    view.setSelectedRange({0, 3});
    view.selectAllOccurrences();
    // The match is on characters, not on words: offset 11 is the end of "concat", and 24 is inside
    // the comment.
    EXPECT_EQ(view.activeSelections(), (QList<Range>{{0, 3}, {11, 3}, {17, 3}, {24, 3}}));
    // The "d" replaces the four selections and leaves a caret at each place, where "o" and "g"
    // then go in.
    QTest::keyClicks(&view, QStringLiteral("dog"));
    EXPECT_EQ(view.text(), QStringLiteral("dog = 1\ncondog = dog  # dog\n"));
}

TEST_F(CodeTextViewTest, ExtendAndShrinkWalkIdentifierLineBlockAndText)
{
    const QString text = QStringLiteral("class A:\n    def run(self):\n        value = 1\n");
    load(text);
    view.setSelectedRange({text.indexOf(QStringLiteral("value")) + 2, 0});
    const Range caret = view.selectedRange();
    QList<Range> steps;
    // Five presses for four levels, so the last one meets a selection that already covers the
    // whole text.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(&view, Qt::Key_Up, Qt::AltModifier);
        steps.append(view.selectedRange());
    }
    EXPECT_EQ(steps[0], (Range{text.indexOf(QStringLiteral("value")), 5}));
    // The line counts with its indentation and its newline: 8 spaces, 9 characters of "value = 1"
    // and 1 newline make 18.
    EXPECT_EQ(steps[1], (Range{text.indexOf(QStringLiteral("        value")), 18}));
    // The block runs from the indentation of "def" to the end of the text, here offset 9 with
    // length 37.
    EXPECT_EQ(steps[2], (Range{text.indexOf(QStringLiteral("    def")), text.size() - text.indexOf(QStringLiteral("    def"))}));
    EXPECT_EQ(steps[3], (Range{0, text.size()}));
    EXPECT_EQ(steps[4], steps[3]); // the whole text cannot grow
    // Four shrinks undo five presses. The fifth press must therefore not have been recorded, or
    // the first shrink would appear to do nothing. The last round, with i at 0, returns to the
    // bare caret.
    for (int i = 3; i >= 0; --i) {
        QTest::keyClick(&view, Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(view.selectedRange(), i == 0 ? caret : steps[i - 1]);
    }
    // Shift with Alt is not the expansion key.
    QTest::keyClick(&view, Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
    // An expansion would have pushed an entry, so an empty history shows that the key was not
    // taken for one.
    EXPECT_TRUE(view.selectionExpansionHistory.isEmpty());
}

TEST_F(CodeTextViewTest, CompletionCandidatesMixSourcesWithTheExactWordFirst)
{
    load(QStringLiteral("value values v valid"), QuelboEditorLanguage::plainText);
    // "Vault" is offered further down for the partial word "v", so matching ignores case.
    view.languageCompletionWords = {QStringLiteral("Vault"), QStringLiteral("x")};
    // The word being typed is not offered back unless it stands elsewhere too.
    EXPECT_EQ(view.completionCandidates({0, 5}), (QStringList{QStringLiteral("values")}));
    load(QStringLiteral("value values v valid value"), QuelboEditorLanguage::plainText);
    // The range covers the word being typed. Here "value" also stands at the end of the text, so
    // it is offered, ahead of the longer "values".
    EXPECT_EQ(view.completionCandidates({0, 5}), (QStringList{QStringLiteral("value"), QStringLiteral("values")}));
    EXPECT_EQ(view.completionCandidates({0, 1}),
              (QStringList{QStringLiteral("valid"), QStringLiteral("value"), QStringLiteral("values"), QStringLiteral("Vault")}));
    // One-character words of the document are never offered; service words are.
    EXPECT_FALSE(view.completionCandidates({0, 0}).contains(QStringLiteral("v")));
    EXPECT_TRUE(view.completionCandidates({0, 0}).contains(QStringLiteral("x")));
    view.language = QuelboEditorLanguage::python;
    // "return" is neither in the text nor among the service's words; it comes from the Python
    // language itself.
    EXPECT_TRUE(view.completionCandidates({0, 0}).contains(QStringLiteral("return")));
}

TEST_F(CodeTextViewTest, ChoosingACompletionInsideAnIdentifierReplacesTheWholeIdentifier)
{
    load(QStringLiteral("prin_rest\nprint\n"));
    view.setSelectedRange({2, 0});
    view.complete();
    ASSERT_TRUE(view.isCompletionVisible());
    EXPECT_EQ(view.visibleCompletions().first(), QStringLiteral("prin_rest"));
    const qsizetype row = view.visibleCompletions().indexOf(QStringLiteral("print"));
    ASSERT_GE(row, 0);
    // The caret is after "pr", but the whole of "prin_rest" is replaced. Replacing just the typed
    // part would give "printin_rest".
    view.acceptCompletion(int(row));
    EXPECT_EQ(view.text(), QStringLiteral("print\nprint\n"));
    EXPECT_EQ(view.selectedRange(), (Range{5, 0}));
}

// Keys reach the open list the way a user's do: through its popup.
QWidget *completionList()
{
    // Null when no popup is open. Callers ask again before each key, since the previous key may
    // have opened or closed the list.
    return QApplication::activePopupWidget();
}

TEST_F(CodeTextViewTest, MovingThroughTheListPutsEachEntryIntoTheTextAsOneUndoStep)
{
    const QString line = QStringLiteral("value valid values\n");
    load(line + QStringLiteral("va"), QuelboEditorLanguage::plainText);
    // The first line with its newline is 19 characters long, so 21 is the caret position right
    // after "va".
    view.setSelectedRange({21, 0});
    view.complete();
    ASSERT_TRUE(view.isCompletionVisible());
    // The partial word is not offered back to the user.
    EXPECT_EQ(view.visibleCompletions(), (QStringList{QStringLiteral("valid"), QStringLiteral("value"), QStringLiteral("values")}));
    EXPECT_EQ(view.text(), line + QStringLiteral("va")); // opening the list inserts nothing
    ASSERT_TRUE(completionList());

    // The list opens with its first entry, "valid", highlighted, so one Down reaches the second,
    // "value".
    QTest::keyClick(completionList(), Qt::Key_Down);
    EXPECT_EQ(view.text(), line + QStringLiteral("value"));
    EXPECT_EQ(view.selectedRange(), (Range{21, 3})); // the added part is selected
    QTest::keyClick(completionList(), Qt::Key_Down);
    EXPECT_EQ(view.text(), line + QStringLiteral("values"));
    EXPECT_EQ(view.selectedRange(), (Range{21, 4}));
    QTest::keyClick(completionList(), Qt::Key_Return);
    EXPECT_FALSE(view.isCompletionVisible());
    EXPECT_EQ(view.text(), line + QStringLiteral("values"));
    // Return accepts the entry: the selection collapses to a caret at 21 + 4 = 25 and no line
    // break is typed.
    EXPECT_EQ(view.selectedRange(), (Range{25, 0}));

    // Two moves and the acceptance count as one step, so a single undo leads back to the partial
    // word.
    view.undo();
    EXPECT_EQ(view.text(), line + QStringLiteral("va"));
}

TEST_F(CodeTextViewTest, TypingWhileTheListIsOpenReplacesTheProposalOrKeepsIt)
{
    const QString line = QStringLiteral("value valid values\n");
    struct Case {
        const char *name;
        QList<int> keys;    // after one move, to "value"
        QString text;       // the last line afterwards
        bool listOpen;
        QStringList offered;
    };
    // Every case starts with "value" in the text and its "lue" selected. Typing "l" replaces that
    // part, giving "val", and "u" gives "valu". The first Backspace removes "lue", the second
    // leaves "v", and the third leaves no partial word, which closes the list.
    const QList<Case> cases{
        {"a letter replaces the added part and narrows", {Qt::Key_L, Qt::Key_U}, QStringLiteral("valu"), true,
         {QStringLiteral("value"), QStringLiteral("values")}},
        {"another character keeps the word and closes", {Qt::Key_Period}, QStringLiteral("value."), false, {}},
        {"Escape keeps the word", {Qt::Key_Escape}, QStringLiteral("value"), false, {}},
        {"Backspace takes the added part, then letters", {Qt::Key_Backspace, Qt::Key_Backspace}, QStringLiteral("v"), true,
         {QStringLiteral("valid"), QStringLiteral("value"), QStringLiteral("values")}},
        {"no partial word left closes", {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace}, QString(), false, {}},
    };
    for (const Case &c : cases) {
        load(line + QStringLiteral("va"), QuelboEditorLanguage::plainText);
        view.setSelectedRange({21, 0});
        view.complete();
        ASSERT_TRUE(completionList()) << c.name;
        QTest::keyClick(completionList(), Qt::Key_Down);
        ASSERT_EQ(view.text(), line + QStringLiteral("value")) << c.name;
        for (const int key : c.keys) {
            QWidget *target = completionList() ? completionList() : static_cast<QWidget *>(&view);
            QTest::keyClick(target, Qt::Key(key));
        }
        EXPECT_EQ(view.text(), line + c.text) << c.name;
        EXPECT_EQ(view.isCompletionVisible(), c.listOpen) << c.name;
        // In all cases a bare caret ends up behind the last character, with no part of the
        // proposal still selected.
        EXPECT_EQ(view.selectedRange(), (Range{line.size() + c.text.size(), 0})) << c.name;
        if (c.listOpen) {
            EXPECT_EQ(view.visibleCompletions(), c.offered) << c.name;
        }
        // Some cases end with the list open, and it must not be there when the next case loads its
        // text.
        view.cancelCompletion();
    }
}

// Keys typed as the keyboard sends them; a dot after a name opens the list by
// itself (the language service answers at once here). Return and Tab take
// the highlighted entry; a word typed whole closes the list, so Return then
// breaks the line.
TEST_F(CodeTextViewTest, ReturnAndTabTakeTheEntryAndAWholeWordClosesTheList)
{
    int asked = 0;
    // Stands in for the language service: it counts the request, supplies the words and opens the
    // list before returning, so no waiting is needed.
    view.requestLanguageCompletions = [&] {
        ++asked;
        view.languageCompletionWords = {QStringLiteral("path"), QStringLiteral("pathsep"), QStringLiteral("environ")};
        view.complete();
    };
    struct Case {
        const char *typed;
        QList<int> keys;
        const char *expected;
        int asked; // requests the typing made by itself
        bool whole = false; // the typing ends in a whole entry: the list closed by itself
    };
    // A dot after a name makes one request, and the letters after it narrow the open list without
    // asking again. The dot in "1.5" follows a digit and asks for nothing. "path" typed in full
    // closes the list although "pathsep" would still match, so Return breaks the line there.
    const QList<Case> cases{
        {"import re", {Qt::Key_Return}, "import re\n", 0},
        {"return a + b", {Qt::Key_Return}, "return a + b\n", 0},
        {"x = os.pa", {Qt::Key_Return}, "x = os.path", 1},
        {"x = os.pa", {Qt::Key_Tab}, "x = os.path", 1},
        {"x = os.path", {Qt::Key_Return}, "x = os.path\n", 1, true},
        {"x = os.pa", {Qt::Key_Down, Qt::Key_Return}, "x = os.pathsep", 1},
        {"x = 1.5", {Qt::Key_Return}, "x = 1.5\n", 0},
    };
    for (const Case &c : cases) {
        load(QString());
        asked = 0;
        view.languageCompletionWords.clear();
        // Typed one character at a time because the list can open in the middle, after the dot;
        // from then on the keys have to go to the popup.
        for (const QChar character : QString::fromLatin1(c.typed)) {
            QWidget *target = completionList() ? completionList() : static_cast<QWidget *>(&view);
            QTest::keyClicks(target, QString(character));
        }
        EXPECT_EQ(asked, c.asked) << c.typed;
        if (c.whole) {
            EXPECT_FALSE(view.isCompletionVisible()) << c.typed;
        } else if (c.asked) {
            ASSERT_TRUE(view.isCompletionVisible()) << c.typed;
            EXPECT_EQ(view.visibleCompletions(), (QStringList{QStringLiteral("path"), QStringLiteral("pathsep")}))
                << c.typed << ": only the service's members, the best match first";
            EXPECT_EQ(view.text(), QString::fromLatin1(c.typed)) << "opening the list changes nothing";
        }
        for (const int key : c.keys) {
            QWidget *target = completionList() ? completionList() : static_cast<QWidget *>(&view);
            QTest::keyClick(target, Qt::Key(key));
        }
        EXPECT_EQ(view.text(), QString::fromLatin1(c.expected)) << c.typed;
        EXPECT_FALSE(view.isCompletionVisible()) << c.typed;
    }
    // A list the user asked for takes Return as its choice.
    load(QStringLiteral("x = os.pa"));
    view.setSelectedRange({9, 0});
    QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(completionList());
    QTest::keyClick(completionList(), Qt::Key_Return);
    EXPECT_EQ(view.text(), QStringLiteral("x = os.path"));
}

TEST_F(CodeTextViewTest, TypingUndoesInRunsNotKeyByKey)
{
    // The pauses between keys are timed on a clock the cases move by hand.
    qint64 now = 0;
    // The clock stands still unless a case moves it, so a slow machine cannot split a run of
    // typing.
    view.setTypingClock([&now] { return now; });
    struct Case {
        const char *name;
        QString text;
        qsizetype caret;
        std::function<void()> keys;
        QStringList afterEachUndo;
    };
    const auto type = [this](const char *keys) { return [this, keys] { QTest::keyClicks(&view, QString::fromUtf8(keys)); }; };
    // The expected texts are listed from the first undo to the last. "hello world" takes two,
    // because the space belongs to the word after it. In "f(x)" the closing bracket is inserted
    // automatically and then typed over, and everything still goes back in one step.
    const QList<Case> cases = {
        {"a word, then the next word with its space", {}, 0, type("hello world"), {"hello", ""}},
        {"a bracket pair and the typing inside it", {}, 0, type("f(x)"), {""}},
        {"a newline ends the run", {}, 0,
         [&] {
             QTest::keyClicks(&view, QStringLiteral("ab"));
             // The line break is a step of its own, apart from the typing on either side, hence
             // three undos.
             QTest::keyClick(&view, Qt::Key_Return);
             QTest::keyClicks(&view, QStringLiteral("cd"));
         },
         {"ab\n", "ab", ""}},
        {"a caret move ends the run", QStringLiteral("x"), 1,
         [&] {
             QTest::keyClicks(&view, QStringLiteral("ab"));
             // Left and Right bring the caret back to where it was. The run ends because the caret
             // moved, not because its position differs.
             QTest::keyClick(&view, Qt::Key_Left);
             QTest::keyClick(&view, Qt::Key_Right);
             QTest::keyClicks(&view, QStringLiteral("cd"));
         },
         {"xab", "x"}},
        {"a pause ends the run", {}, 0,
         [&] {
             QTest::keyClicks(&view, QStringLiteral("ab"));
             now += 1200;
             QTest::keyClicks(&view, QStringLiteral("cd"));
         },
         {"ab", ""}},
        {"Backspaces in a row are one step, apart from the typing before them", QStringLiteral("abcdef"), 6,
         [&] {
             QTest::keyClicks(&view, QStringLiteral("g"));
             // Four Backspaces turn "abcdefg" into "abc". The first undo restores all four
             // letters, and the second takes away the typed "g".
             for (int i = 0; i < 4; ++i)
                 QTest::keyClick(&view, Qt::Key_Backspace);
         },
         {"abcdefg", "abcdef"}},
    };
    for (const Case &c : cases) {
        load(c.text);
        view.setSelectedRange({c.caret, 0});
        c.keys();
        for (const QString &expected : c.afterEachUndo) {
            QTest::keySequence(&view, QKeySequence::Undo);
            EXPECT_EQ(view.text(), expected) << c.name;
        }
        // Shows that the list of expected texts is complete: a further step hidden behind the last
        // one would still be available here.
        EXPECT_FALSE(view.document()->isUndoAvailable()) << c.name;
    }
}

TEST_F(CodeTextViewTest, BackspaceInIndentationGoesBackToThePreviousIndentStop)
{
    load(QStringLiteral("if x:\n        y = 1    "));
    // Offset 14 is just before "y", behind 8 spaces of indentation. One Backspace removes 4 of
    // them, so the caret lands at 10.
    view.setSelectedRange({14, 0});
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(view.text(), QStringLiteral("if x:\n    y = 1    "));
    EXPECT_EQ(view.selectedRange(), (Range{10, 0}));
    // Past the indentation it takes one space.
    view.setSelectedRange({view.textLength(), 0});
    // There are four spaces before the caret here too, but they follow text, so they are not
    // treated as indentation.
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(view.text(), QStringLiteral("if x:\n    y = 1   "));
}

TEST_F(CodeTextViewTest, LineCommandsAreOneUndoStep)
{
    load(QStringLiteral("a = 1\nb = 2\n"));
    // The selection ends at offset 9, inside the second line. A line that is partly selected is
    // commented as a whole.
    view.setSelectedRange({0, 9});
    EXPECT_TRUE(view.performLineCommand(QStringLiteral("togglecomment")));
    EXPECT_EQ(view.text(), QStringLiteral("# a = 1\n# b = 2\n"));
    view.undo();
    EXPECT_EQ(view.text(), QStringLiteral("a = 1\nb = 2\n"));
    // Command names are case-sensitive, and an unknown name is reported by the return value.
    EXPECT_FALSE(view.performLineCommand(QStringLiteral("TOGGLECOMMENT")));
}

TEST_F(CodeTextViewTest, TypingFollowsTheLanguageRules)
{
    load(QString());
    QTest::keyClicks(&view, QStringLiteral("def f("));
    EXPECT_EQ(view.text(), QStringLiteral("def f()"));
    // The typed bracket steps over the one inserted automatically, so there is no second ")".
    // Return after the colon then indents the new line by four spaces.
    QTest::keyClicks(&view, QStringLiteral("):"));
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, QStringLiteral("pass"));
    EXPECT_EQ(view.text(), QStringLiteral("def f():\n    pass"));
}

TEST_F(CodeTextViewTest, AReadOnlyViewAcceptsNoEdit)
{
    load(QStringLiteral("keep"));
    view.setReadOnly(true);
    QTest::keyClicks(&view, QStringLiteral("x"));
    // Placing carets is not an edit. With several in place, neither the key above nor the
    // replacement below may change the text.
    view.applySelections({{0, 0}, {2, 0}});
    EXPECT_FALSE(view.applySelectionReplacements({{{0, 0}, QStringLiteral("y"), 1, 0}}));
    EXPECT_EQ(view.text(), QStringLiteral("keep"));
}

} // namespace

namespace {
// Where each row of a block starts and how long it is, and its height.
QList<QPair<int, int>> rowsOf(const QTextBlock &block)
{
    // The pairs are copies, so a list taken before a relayout can be compared with one taken after
    // it.
    QList<QPair<int, int>> rows;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        rows.append({block.layout()->lineAt(i).textStart(), block.layout()->lineAt(i).textLength()});
    return rows;
}
} // namespace

// Typing inside a wrapped line is laid out by the view's own layout (the
// toolkit would search every line for the widest one when a word wraps):
// the rows must come out as the toolkit lays them out, and the lines below
// must move when a row is added.
TEST_F(CodeTextViewTest, TypingThatWrapsALineLaysItOutAsAFullRelayoutDoes)
{
    load(QStringLiteral("first\nwords\nlast line\n"));
    auto *layout = qobject_cast<QuelboWrappingTextLayout *>(view.document()->documentLayout());
    ASSERT_TRUE(layout);
    view.setSelectedRange({11, 0}); // the end of "words"
    // Typing in a line adds no blocks, so both handles keep naming the same lines throughout the
    // test.
    const QTextBlock middle = view.document()->findBlockByNumber(1);
    const QTextBlock last = view.document()->findBlockByNumber(2);
    // Typing goes on until there are three rows, so the test does not depend on the font or on how
    // many words fit in a row.
    while (middle.layout()->lineCount() < 3)
        QTest::keyClicks(&view, QStringLiteral(" more words"));
    // Without this check the row comparisons could pass with the toolkit having done all the work.
    EXPECT_GT(layout->lineEditsLaidOut(), 0);
    EXPECT_EQ(middle.lineCount(), 3);
    EXPECT_EQ(view.document()->lineCount(), 6); // 1 + 3 + 1, and the empty last line
    auto *documentLayout = view.document()->documentLayout();
    // Positions are relative to the viewport, so the checks use differences or compare two of
    // them. The caret rectangle has whole-pixel coordinates, which is why the height is rounded
    // before it is compared.
    const auto topOf = [&](const QTextBlock &block) { return view.cursorRect(QTextCursor(block)).top(); };
    const qreal height = documentLayout->blockBoundingRect(middle).height();
    EXPECT_EQ(topOf(last) - topOf(middle), qRound(height));
    EXPECT_GT(view.cursorRect().top(), topOf(middle));

    // The rows as the incremental layout left them, kept for comparison with the full relayout.
    const auto rows = rowsOf(middle);
    // Every block laid out again by the toolkit.
    view.document()->markContentsDirty(0, view.document()->characterCount());
    // Paints at once instead of waiting for the event loop, so the comparison comes after the new
    // layout has been used.
    view.viewport()->repaint();
    EXPECT_EQ(rowsOf(middle), rows);
    EXPECT_DOUBLE_EQ(documentLayout->blockBoundingRect(middle).height(), height);
}

// Without wrapping the toolkit keeps the widest line for the scroll range.
TEST_F(CodeTextViewTest, WithoutWrappingALongerLineWidensTheScrollRange)
{
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    load(QStringLiteral("a\nb\n"));
    auto *layout = qobject_cast<QuelboWrappingTextLayout *>(view.document()->documentLayout());
    ASSERT_TRUE(layout);
    view.setSelectedRange({1, 0});
    const int laidOutBefore = layout->lineEditsLaidOut();
    // A maximum of 0 means the longest line still fits. The loop types until it no longer does,
    // whatever the font, so the next words must widen the range.
    while (view.horizontalScrollBar()->maximum() == 0)
        QTest::keyClicks(&view, QStringLiteral(" more words"));
    const int before = view.horizontalScrollBar()->maximum();
    QTest::keyClicks(&view, QStringLiteral(" more words"));
    EXPECT_GT(view.horizontalScrollBar()->maximum(), before);
    // An unchanged count shows that the view's own line layout stayed out of these edits and left
    // them to the toolkit.
    EXPECT_EQ(layout->lineEditsLaidOut(), laidOutBefore);
    EXPECT_EQ(view.document()->lineCount(), 3);
}
