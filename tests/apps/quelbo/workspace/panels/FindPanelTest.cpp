// The find panel over a real workspace model: typing, searching, opening
// matches and replacing, with the search running on its worker.
#include "PanelsFixture.h"

#include "tests/apps/quelbo/workspace/model/FakeEditorCoordinators.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"

#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Adds to the shared panel fixture what these tests repeat: a visible find panel over a session, a
// wait that keeps the event loop turning, and a lookup from a line number to a list row.
class FindPanelTest : public PanelsTest {
protected:
    // The panel is shown and the event loop run once, because the tests read visibility, focus and
    // laid-out sizes. The panel works on the session's own models, so the session must outlive it;
    // the tests declare the session first, which destroys it last.
    std::unique_ptr<QuelboFindPanel> makePanel(QuelboWorkspaceSession &model)
    {
        auto panel = std::make_unique<QuelboFindPanel>(findPanelModels(model));
        panel->resize(280, 500);
        panel->show();
        QCoreApplication::processEvents();
        return panel;
    }
    static bool waitUntil(const std::function<bool()> &done)
    {
        // The panel hears of a changed search text at the next turn of the event loop.
        QCoreApplication::processEvents();
        // Up to 2000 waits of 5 ms, so about ten seconds at least before it gives up. The
        // condition is asked once more on return, so one that comes true during the last wait
        // still counts.
        for (int i = 0; i < 2000 && !done(); ++i)
            QTest::qWait(5);
        return done();
    }
    // Gives the first listed match on that line in whatever file comes first, or -1 when none is
    // listed. Matches of a collapsed file have no row and are passed over, so the answer depends
    // on what is folded.
    static int matchRow(const QuelboFindPanel &panel, qint64 line)
    {
        for (int i = 0; i < panel.rows().size(); ++i) {
            const auto &row = panel.rows()[i];
            // The kind is tested before the two indices are used, because only a match row points
            // at a match in the report.
            if (row.kind == QuelboFindPanel::Row::Kind::match && panel.report().files[row.file].matches[row.match].line == line)
                return i;
        }
        return -1;
    }
};

} // namespace

TEST_F(FindPanelTest, ABurstOfTypingRunsOneSearchAfterItAndShowsTheResults)
{
    write("a.py", "print(1)\nx = 2\n");
    write("b.py", "PRINT = 3\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    EXPECT_EQ(panel->state(), QuelboFindPanel::State::idle);
    ASSERT_EQ(panel->actionCards().size(), 3);
    EXPECT_FALSE(panel->actionCards().last()->isEnabled()); // no Python file selected

    panel->searchField()->setFocus();
    QTest::keyClicks(panel->searchField(), QStringLiteral("prin"));
    QCoreApplication::processEvents();
    EXPECT_EQ(workspaceParts(*model).projectTree.searchText(), QStringLiteral("prin"));
    EXPECT_EQ(panel->state(), QuelboFindPanel::State::searching);
    // The panel already counts as searching while it waits for the typing to pause, although no
    // search has started. The four keys must end in one search, not four.
    EXPECT_EQ(panel->searchesStarted(), 0);
    ASSERT_TRUE(waitUntil([&] { return !panel->searching(); }));
    EXPECT_EQ(panel->searchesStarted(), 1);
    EXPECT_EQ(panel->report().query, QStringLiteral("prin"));
    EXPECT_EQ(panel->state(), QuelboFindPanel::State::results);
    // Case is ignored: "prin" is found once in "print(1)" and once in "PRINT = 3".
    EXPECT_EQ(panel->report().summary(), QStringLiteral("2 matches in 2 files"));
    // Summary, a.py with its match, b.py with its match.
    EXPECT_EQ(panel->rows().size(), 5);

    // Collapsing a file hides its matches.
    panel->clickRow(1);
    // Row 1 is a.py, below the summary; folding it takes away its one match, 5 - 1 = 4.
    EXPECT_EQ(panel->rows().size(), 4);

    // Opening a match selects it and opens the file at its line.
    const int row = matchRow(*panel, 1);
    ASSERT_GE(row, 0);
    // A real click on the viewport goes through the list's own mouse handling, which clickRow
    // would not test.
    QTest::mouseClick(panel->list()->viewport(), Qt::LeftButton, {}, rowRect(panel->list(), row).center());
    // Folding changes the rows only; the report still holds a.py at index 0 and b.py at index 1.
    EXPECT_EQ(panel->selectedMatch(), panel->report().files[1].matches[0].id);
    QCoreApplication::processEvents();
    // Checked before the optional is read on the next line.
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py"));
}

// A match opens its file with the occurrence itself selected, in whichever
// editor the window shows, not at the start of its line.
TEST_F(FindPanelTest, OpeningAMatchSelectsItsOccurrence)
{
    write("a.py", "x = 1\nvalue = helper(PRINTER)\n");
    auto model = makeListedModel();
    FakeWebCoordinator web;
    FakeNativeCoordinator native;
    for (const QuelboEditorEngine engine : {QuelboEditorEngine::ace, QuelboEditorEngine::native}) {
        // Both coordinators are attached in each round and the active engine alone decides which
        // of them should be told to reveal the match.
        workspaceParts(*model).editorBridge.activeEngine = engine;
        workspaceParts(*model).editorBridge.attach(&web);
        workspaceParts(*model).editorBridge.attach(&native);
        auto panel = makePanel(model);
        // In the second round the model already holds this text, so the new panel has to take it
        // up from the model rather than from a change.
        workspaceParts(*model).projectTree.setSearchText(QStringLiteral("printer"));
        ASSERT_TRUE(waitUntil([&] { return panel->state() == QuelboFindPanel::State::results; }));
        panel->clickRow(matchRow(*panel, 2));
        QStringList &calls = engine == QuelboEditorEngine::ace ? web.calls : native.calls;
        // Each fake serves as the active editor in one round only, so its list holds a single
        // reveal and nothing left from the other round.
        ASSERT_TRUE(waitUntil([&] { return calls.filter(QStringLiteral("reveal")).size() == 1; }));
        // In "value = helper(PRINTER)" the opening bracket is column 15, so the occurrence starts
        // at column 16 and is 7 characters long. The lower-case query still finds it.
        EXPECT_EQ(calls.filter(QStringLiteral("reveal")), QStringList{QStringLiteral("reveal a.py:2:16+7")});
        // The fakes are detached and the file closed, so that the next round attaches and opens
        // afresh and the bridge does not keep pointers to fakes about to be destroyed.
        workspaceParts(*model).editorBridge.detach(&web);
        workspaceParts(*model).editorBridge.detach(&native);
        workspaceParts(*model).editorTabs.closeFile(url("a.py"));
    }
}

TEST_F(FindPanelTest, AQueryWithoutMatchesOffersToClearIt)
{
    write("a.py", "print(1)\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    // The spaces around the query are there on purpose: the message below must quote it without
    // them.
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("  zzz "));
    ASSERT_TRUE(waitUntil([&] { return panel->state() == QuelboFindPanel::State::noMatches; }));
    ASSERT_TRUE(panel->noMatchesState());
    EXPECT_EQ(panel->noMatchesState()->messageLabel()->text(), QStringLiteral("No matches for \u201Czzz\u201D."));
    // Runs the action behind the button directly. It must clear the text in the model, from which
    // the panel then returns to idle.
    panel->noMatchesState()->actions().first().run();
    QCoreApplication::processEvents();
    EXPECT_EQ(workspaceParts(*model).projectTree.searchText(), QString());
    EXPECT_EQ(panel->state(), QuelboFindPanel::State::idle);
}

TEST_F(FindPanelTest, HidingThePanelMidSearchNeverLeavesItSearching)
{
    write("a.py", "needle\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("needle"));
    QCoreApplication::processEvents();
    // Still inside the typing pause: searching is true before the worker has been given anything,
    // and that is the moment the panel is hidden.
    ASSERT_TRUE(panel->searching());
    panel->hide();
    // Waits 50 ms past the pause, so the moment at which the search would start goes by while the
    // panel is hidden. Showing it again must still end in results.
    QTest::qWait(QuelboFindPanel::debounceMilliseconds + 50);
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return !panel->searching(); }));
    EXPECT_EQ(panel->state(), QuelboFindPanel::State::results);
}

TEST_F(FindPanelTest, ReplacingTheSelectedMatchChangesOnlyItsFirstOccurrence)
{
    write("a.py", "foo Foo\nfoo\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("foo"));
    ASSERT_TRUE(waitUntil([&] { return panel->state() == QuelboFindPanel::State::results; }));
    // Clicking the match opens its file in the editor, whose text the replace reads.
    attachEditor(*model, QStringLiteral("foo Foo\nfoo\n"));
    panel->toggleReplace();
    EXPECT_TRUE(panel->replacementField()->isVisible());
    // With no match chosen there is nothing to replace, so the button stays off until the click on
    // the row below.
    EXPECT_FALSE(panel->replaceButton()->isEnabled());
    panel->clickRow(matchRow(*panel, 1));
    // Brings the panel up to date at once, so the button can be checked without waiting for the
    // event loop.
    panel->refreshNow();
    EXPECT_TRUE(panel->replaceButton()->isEnabled());
    QTest::keyClicks(panel->replacementField(), QStringLiteral("bar"));
    // Return in the replacement field does the work of the Replace button.
    QTest::keyClick(panel->replacementField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !panel->replacing(); }));
    EXPECT_EQ(read("a.py"), QByteArray("bar Foo\nfoo\n"));
    EXPECT_EQ(panel->replaceStatus(), QStringLiteral("Replaced the selected match."));
    // The search runs again and lists the line, which still holds "Foo".
    ASSERT_TRUE(waitUntil([&] { return !panel->searching(); }));
    EXPECT_EQ(panel->report().matchCount, 2);
    // The new report replaces the one the choice was made in, and no match is carried over as
    // chosen.
    EXPECT_FALSE(panel->selectedMatch());
}

TEST_F(FindPanelTest, TheReplacementFieldShowsItsWholePlaceholderInANarrowColumn)
{
    auto model = makeSession();
    auto panel = makePanel(model);
    panel->resize(220, 500);
    panel->toggleReplace();
    QCoreApplication::processEvents();
    QLineEdit *field = panel->replacementField();
    ASSERT_TRUE(field->isVisible());
    // Measured with the field's own font, so the check holds whatever font the platform gives; 8
    // pixels are kept beyond the text.
    EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->placeholderText()) + 8);
    for (QPushButton *button : {panel->replaceButton(), panel->replaceAllButton()})
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << button->text().toStdString();
}

TEST_F(FindPanelTest, InAShortPanelTheActionCardsScrollInsteadOfOverlapping)
{
    auto model = makeSession();
    auto panel = makePanel(model);
    panel->resize(220, 170);
    QCoreApplication::processEvents();
    const QList<QWidget *> cards = panel->actionCards();
    ASSERT_EQ(cards.size(), 3);
    for (int i = 0; i + 1 < cards.size(); ++i) {
        // A card at its full height for its width has not been squeezed, and the next check shows
        // that it ends above the following one. The loop stops one short because it reads card i +
        // 1.
        EXPECT_EQ(cards[i]->height(), cards[i]->heightForWidth(cards[i]->width()));
        EXPECT_LE(cards[i]->geometry().bottom(), cards[i + 1]->geometry().top()) << "card " << i << " runs into the next";
    }
    // The card's parent is the scrolled widget, that one's parent is the viewport, and the
    // viewport's parent is the scroll area. With any other nesting the cast gives null and the
    // assertion below stops the test.
    auto *scroll = qobject_cast<QScrollArea *>(cards.first()->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    // A scroll bar has a range above zero only when the content is taller than the viewport.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "what does not fit can be scrolled to";
}

// Goes the whole way through the question: the button asks, nothing is replaced until the box is
// answered, and afterwards the search runs again on the changed files.
TEST_F(FindPanelTest, ReplaceAllAsksThenChangesEveryListedFile)
{
    write("a.py", "foo = 1\nFOO = 2\n");
    write("pkg/b.py", "print(foo, foo)\n");
    write("c.txt", "nothing\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("foo"));
    ASSERT_TRUE(waitUntil([&] { return panel->state() == QuelboFindPanel::State::results; }));
    panel->toggleReplace();
    panel->setReplacement(QStringLiteral("baz"));
    panel->replaceAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel->confirmation() != nullptr; }));
    // Every occurrence is counted, the second on a line included.
    EXPECT_EQ(panel->confirmation()->text(), QStringLiteral("Replace 4 matches?"));
    // One occurrence on each line of a.py and two on the single line of pkg/b.py make 4 in 2
    // files; c.txt has none and is not counted.
    EXPECT_EQ(panel->confirmation()->informativeText(),
              QStringLiteral("This changes 2 project files. Git or Local History can be used to review the result."));
    QPushButton *all = nullptr;
    // The button is found by its label, as a user would find it, so the test does not depend on
    // the order of the box's buttons.
    for (QAbstractButton *button : panel->confirmation()->buttons())
        if (button->text() == QStringLiteral("Replace All"))
            all = static_cast<QPushButton *>(button);
    ASSERT_TRUE(all);
    all->click();
    ASSERT_TRUE(waitUntil([&] { return !panel->replacing(); }));
    // "FOO" becomes "baz" as well: the search ignores case and the replacement is put in exactly
    // as typed.
    EXPECT_EQ(read("a.py"), QByteArray("baz = 1\nbaz = 2\n"));
    EXPECT_EQ(read("pkg/b.py"), QByteArray("print(baz, baz)\n"));
    EXPECT_EQ(panel->replaceStatus(), QStringLiteral("Replaced 4 matches."));
    ASSERT_TRUE(waitUntil([&] { return !panel->searching(); }));
    // The repeated search finds nothing, which shows that no occurrence was left behind.
    EXPECT_EQ(panel->state(), QuelboFindPanel::State::noMatches);
}

TEST_F(FindPanelTest, ReplaceAllAnnouncesEveryMatchBeyondTheListsCapAndReplacesExactlyThose)
{
    // 400 lines of two occurrences in one file, 300 more lines over twenty
    // files: far past the list's caps of 40 lines a file and 300 in all.
    QByteArray big;
    // Each line holds "needle" and "Needle", so counting lines instead of occurrences would give
    // half the number.
    for (int i = 0; i < 400; ++i)
        big += "needle = Needle + " + QByteArray::number(i) + "\n";
    write("big.py", big);
    for (int f = 0; f < 20; ++f) {
        QByteArray text;
        for (int i = 0; i < 15; ++i)
            text += "x = needle\n";
        // Padded to two digits, which gives m00.py to m19.py; the loop that reads them back must
        // build the same names.
        write(QStringLiteral("pkg/m%1.py").arg(f, 2, 10, QLatin1Char('0')), text);
    }
    // Files the search never reads are neither counted nor touched.
    write("data.bin", QByteArray("needle\0needle", 13));
    write(".venv/lib/site.py", "needle\n");
    // 800 in big.py and 300 in the small files, 1100 in all. The question, the status and the
    // files on disk are each held against this number.
    const qint64 expected = 400 * 2 + 20 * 15;

    auto model = makeListedModel();
    auto panel = makePanel(model);
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("needle"));
    ASSERT_TRUE(waitUntil([&] { return panel->state() == QuelboFindPanel::State::results; }));
    // Makes sure the list really was cut short; otherwise the counts below would prove nothing
    // about matches beyond it.
    ASSERT_TRUE(panel->report().truncated);
    panel->toggleReplace();
    panel->setReplacement(QStringLiteral("pin"));
    panel->replaceAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel->confirmation() != nullptr; }));
    EXPECT_EQ(panel->confirmation()->text(), QStringLiteral("Replace %1 matches?").arg(expected));
    // big.py and the twenty small files make 21.
    EXPECT_TRUE(panel->confirmation()->informativeText().startsWith(QStringLiteral("This changes 21 project files.")));
    EXPECT_TRUE(panel->confirmation()->informativeText().contains(QStringLiteral("only the first 300")))
        << "the capped list is named as such";

    // Called directly, this replaces without waiting for an answer to the box that is still open.
    panel->replaceAllMatches();
    ASSERT_TRUE(waitUntil([&] { return !panel->replacing(); }));
    EXPECT_EQ(panel->replaceStatus(), QStringLiteral("Replaced %1 matches.").arg(expected));
    qint64 replaced = read("big.py").count("pin");
    EXPECT_EQ(replaced, 800);
    // Lowered first, so that a "Needle" left over would be found too.
    EXPECT_FALSE(read("big.py").toLower().contains("needle"));
    for (int f = 0; f < 20; ++f)
        replaced += read(QStringLiteral("pkg/m%1.py").arg(f, 2, 10, QLatin1Char('0'))).count("pin");
    EXPECT_EQ(replaced, expected);
    // The length is given because the text has a zero byte in the middle: 6 + 1 + 6 = 13. Without
    // it the comparison would end at that byte.
    EXPECT_EQ(read("data.bin"), QByteArray("needle\0needle", 13));
    EXPECT_EQ(read(".venv/lib/site.py"), QByteArray("needle\n"));
}

TEST_F(FindPanelTest, AStoppedSearchSaysSoInItsHeaderAndItsNoteWrapsInANarrowPanel)
{
    // 8 files of 40 lines are 320 lines. No file goes past the limit of 40 on its own, so it is
    // the limit of 300 in all that stops the search.
    for (int f = 0; f < 8; ++f) {
        QByteArray text;
        for (int i = 0; i < 40; ++i)
            text += "needle = needle\n";
        write(QStringLiteral("pkg/m%1.py").arg(f), text);
    }
    auto model = makeListedModel();
    auto panel = makePanel(model);
    panel->resize(220, 500);
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("needle"));
    ASSERT_TRUE(waitUntil([&] { return panel->state() == QuelboFindPanel::State::results; }));
    ASSERT_TRUE(panel->report().truncated);
    // Taken from the report, so the test does not assume how many files were reached before the
    // stop.
    const int files = int(panel->report().files.size());
    // Matches and lines are counted apart: 300 lines with two occurrences each give 600, and the
    // plus says there may be more.
    EXPECT_EQ(panel->rows().first().text, QStringLiteral("600+ matches, stopped at 300 lines in %1 files").arg(files));
    ASSERT_EQ(panel->rows().last().kind, QuelboFindPanel::Row::Kind::truncated);

    QuelboThemedListView *list = panel->list();
    const QModelIndex note = list->model()->index(int(panel->rows().size()) - 1, 0);
    // Row 1 is the first file's heading, which takes one line and serves as the measure for the
    // note's height.
    const QModelIndex header = list->model()->index(1, 0);
    // Works out the height the wrapped note needs at the row's present width and compares it with
    // the height the list gave it. The 10000 leaves the text free to grow downwards. The box is
    // read anew at each call, so the same check serves both widths.
    const auto noteFits = [&] {
        const QRect box = list->visualRect(note);
        // The text's room: the row less its margins and the magnifier.
        const QRect needed = QFontMetrics(QuelboStyle::font(QuelboTextSize::body))
                                 .boundingRect(QRect(0, 0, box.width() - 39, 10000), Qt::TextWordWrap, panel->rows().last().text);
        return box.height() >= needed.height();
    };
    QCoreApplication::processEvents();
    EXPECT_GT(list->visualRect(note).height(), list->visualRect(header).height()) << "the note takes more than one line";
    EXPECT_TRUE(noteFits());

    panel->resize(900, 500);
    QCoreApplication::processEvents();
    // The height must follow the width in both directions; a row height kept from the narrow
    // layout would fail here.
    EXPECT_EQ(list->visualRect(note).height(), list->visualRect(header).height()) << "wide again, one line";
    EXPECT_TRUE(noteFits());
}

// The file on disk has one "foo" and the editor's text has two. Both the count and the saved
// result must come from the editor, or the unsaved line would be lost.
TEST_F(FindPanelTest, ReplacingInTheOpenFileUsesItsUnsavedTextAndLeavesItSaved)
{
    write("a.py", "foo\n");
    auto model = makeListedModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    QCoreApplication::processEvents();
    // The load is reported before the change, since the document can only be dirty against a text
    // it knows as loaded.
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("foo\n"), url("a.py"));
    attachEditor(*model, QStringLiteral("foo\nfoo edited\n"));
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("foo\nfoo edited\n"), url("a.py"));
    // Without an unsaved change at this point the rest of the test would say nothing about one.
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    auto panel = makePanel(model);
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("foo"));
    ASSERT_TRUE(waitUntil([&] { return panel->state() == QuelboFindPanel::State::results; }));
    panel->setReplacement(QStringLiteral("bar"));
    panel->replaceAllMatches();
    ASSERT_TRUE(waitUntil([&] { return !panel->replacing(); }));
    // Two, where the disk alone would have given one.
    EXPECT_EQ(panel->replaceStatus(), QStringLiteral("Replaced 2 matches."));
    EXPECT_EQ(read("a.py"), QByteArray("bar\nbar edited\n"));
    // The replaced text was written out, so editor and disk agree again and nothing is left to
    // save.
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
}

TEST_F(FindPanelTest, FindUsagesWithoutAPythonFileSaysWhatToDo)
{
    auto model = makeListedModel();
    auto panel = makePanel(model);
    panel->findUsages();
    // No file has been opened, so no search for usages can begin; the reason is reported through
    // the workspace model rather than in the panel.
    EXPECT_EQ(model->errorMessage(), QStringLiteral("Select a Python file and place the cursor on a symbol first."));
}

// In the left column's usual width the cards' descriptions wrap instead of
// being cut to a few letters; in a wide panel each stays on one line.
TEST_F(FindPanelTest, ActionCardsGrowToHoldTheirWrappedDescriptions)
{
    auto model = makeListedModel();
    auto panel = makePanel(model);
    // Resizes the panel, lets the layout run and returns the cards' heights from top to bottom.
    // Without the event loop turn the heights could still be those of the previous width.
    const auto heights = [&](int width) {
        panel->resize(width, 500);
        QCoreApplication::processEvents();
        QList<int> list;
        for (const QWidget *card : panel->actionCards())
            list << card->height();
        return list;
    };
    // Measured from left to right, so the panel is left at 216 pixels and the heightForWidth check
    // in the loop looks at the narrow layout.
    const QList<int> wide = heights(900), narrow = heights(216);
    ASSERT_EQ(wide.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wide[i], 44) << i;
        EXPECT_GT(narrow[i], wide[i]) << i;
        const QWidget *card = panel->actionCards()[i];
        EXPECT_EQ(card->height(), card->heightForWidth(card->width())) << i;
    }
}

// The results from the keyboard: the summary is passed over, Space folds a
// file by removing its rows alone, Return opens a match; a new report of
// the same matches changes rows in place instead of rebuilding the list.
TEST_F(FindPanelTest, TheResultsAreUsedFromTheKeyboardAndUpdatedRowByRow)
{
    write("a.py", "total = 1\ntotal += 2\n");
    write("b.py", "print(total)\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("total"));
    ASSERT_TRUE(waitUntil([&] { return panel->state() == QuelboFindPanel::State::results; }));
    QCoreApplication::processEvents(); // the list lays out its rows
    QuelboThemedListView *list = panel->list();
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Find results"));
    ASSERT_EQ(list->model()->rowCount(), 6); // summary, a.py and two matches, b.py and one
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("3 matches in 2 files"));

    // Watches for resets of the list's model from here on. A reset would lose the current row and
    // the scroll position, so the count has to stay at zero to the end.
    const auto reset = resets(list);
    QSignalSpy removed(list->model(), &QAbstractItemModel::rowsRemoved);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 1); // the summary cannot be chosen
    EXPECT_EQ(list->currentIndex().data(Qt::AccessibleTextRole).toString(), QStringLiteral("a.py, 2 matches, expanded"));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->model()->rowCount(), 4);
    // The two rows of a.py go in one removal, 6 - 2 = 4, and not one by one.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(panel->collapsed().contains(url("a.py").path()));
    // From a.py in row 1 the first Down reaches b.py in row 2, and the second its match in row 3.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().data(Qt::AccessibleTextRole).toString(), QStringLiteral("Line 1: print(total)"));
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->selectedMatch(), panel->report().files[1].matches[0].id);
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py"));
    EXPECT_EQ(reset->count(), 0);

    // A narrower query of the same lines: no row comes or goes, the
    // snippets repaint with the new highlight.
    QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
    // The removal from folding is forgotten, and the insertion spy was only made after it, so both
    // now count just what the new query does.
    removed.clear();
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("tota"));
    // Both parts are needed: the query shows that the report is the new one and not the old one
    // still on display, and the flag that no search is pending.
    ASSERT_TRUE(waitUntil([&] { return panel->report().query == QStringLiteral("tota") && !panel->searching(); }));
    EXPECT_EQ(reset->count(), 0);
    // a.py unfolds again: its two matches come back, and nothing else moves.
    ASSERT_EQ(inserted.count(), 1);
    // The signal's arguments after the parent are the first and last new row: rows 2 and 3, right
    // below a.py.
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    EXPECT_EQ(removed.count(), 0);
}

// From the query the keyboard reaches the results without the mouse: Down
// and Tab go to the first match (or the row chosen before), Return there
// opens the match, Escape goes back to the query, and Return in the query
// opens the chosen match at once.
TEST_F(FindPanelTest, TheQueryLeadsTheKeyboardIntoTheResultsAndBack)
{
    write("a.py", "total = 1\ntotal += 2\n");
    write("b.py", "print(total)\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    // The application reports a focus widget only for its active window, so the focus checks below
    // need this one to be active.
    panel->activateWindow();
    QLineEdit *field = panel->searchField();
    QuelboThemedListView *list = panel->list();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), field) << "no results yet: the caret stays in the query";

    QTest::keyClicks(field, QStringLiteral("total"));
    ASSERT_TRUE(waitUntil([&] { return panel->state() == QuelboFindPanel::State::results; }));
    for (const Qt::Key into : {Qt::Key_Down, Qt::Key_Tab}) {
        field->setFocus();
        // With no current row the keys must lead to the first match. A row left from the round
        // before would be taken instead and hide a mistake.
        list->setCurrentIndex({});
        QTest::keyClick(field, into);
        EXPECT_EQ(QApplication::focusWidget(), list) << QKeySequence(into).toString().toStdString();
        EXPECT_EQ(list->currentRow(), matchRow(*panel, 1)) << "the first match of a.py";
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->text(), QStringLiteral("total")) << "Escape leaves the query as it was";
    }

    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->selectedMatch(), panel->report().files[0].matches[1].id) << "Return opened the second match";

    // Back in the query, Return opens the chosen row's match again, and Down
    // comes back to that row.
    workspaceParts(*model).editorTabs.closeFile(url("a.py"));
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The file was closed before Return was pressed, so a selected file here can only come from
    // that key.
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), matchRow(*panel, 2));
}
