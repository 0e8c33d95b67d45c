// The tests surface over a real window model: counts, status classes, the
// tabs and content, and a failing test opened at its line after a real
// pytest run through the stand-in Helper.
#include "tests/apps/quelbo/workspace/model/FakeEditorCoordinators.h"
#include "tests/apps/quelbo/workspace/run/ExecutionFixture.h"

#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/dock/QuelboResultsHeader.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/dock/QuelboTestsSurface.h"

#include <QLabel>
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"

#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using Class = QuelboTestsSurface::StatusClass;

TEST(TestsSurfaceRules, StatusClassesAndCounts)
{
    struct Case {
        const char *status;
        Class statusClass;
        const char *symbol;
    };
    // The match is exact and case sensitive: lower-case passed falls through to other, like a
    // status that is neither a pass nor a failure.
    const Case cases[] = {
        {"PASSED", Class::pass, "checkmark.circle.fill"}, {"XPASS", Class::pass, "checkmark.circle.fill"},
        {"FAILED", Class::failure, "xmark.circle.fill"},  {"ERROR", Class::failure, "xmark.circle.fill"},
        {"SKIPPED", Class::other, "minus.circle.fill"},   {"XFAIL", Class::other, "minus.circle.fill"},
        {"passed", Class::other, "minus.circle.fill"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QuelboTestsSurface::statusClass(c.status), c.statusClass) << c.status;
        EXPECT_EQ(QuelboTestsSurface::statusSymbol(c.status), c.symbol) << c.status;
    }
    const QList<QuelboTestCaseResult> results{{"a", "a", "t.py", "PASSED", {}, {}}, {"b", "b", "t.py", "XPASS", {}, {}},
                                              {"c", "c", "t.py", "FAILED", {}, {}}, {"d", "d", "t.py", "ERROR", {}, {}},
                                              {"e", "e", "t.py", "SKIPPED", {}, {}}};
    // The two counts add up to 3 of the 5 results, so their sum cannot stand in for the number of
    // tests.
    EXPECT_EQ(QuelboTestsSurface::counts(results), (QuelboTestsSurface::Counts{1, 2}));
    // The default locale is fixed first so that the decimal point expected below does not depend
    // on the machine. The setting is global and stays in force for tests that run later in the
    // same process.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(QuelboTestsSurface::durationText(1.234), "1.23s");
    EXPECT_EQ(QuelboTestsSurface::durationText(0.004), "0.00s");

    // A failure's lines as its row shows them: blank ends dropped, a long one cut.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QString::number(i);
    // Blank lines at the ends go, but the indentation of a kept line stays, as in "  - b". Twelve
    // lines become the first seven plus an ellipsis, so a row shows at most eight lines here and 8
    // to 12 are left out.
    const struct {
        QString failure;
        QStringList shown;
    } failures[] = {
        {"", {}},
        {"  \n", {}},
        {"assert 1 == 2\n", {"assert 1 == 2"}},
        {"assert 'a' == 'b'\n  - b\n  + a", {"assert 'a' == 'b'", "  - b", "  + a"}},
        {twelve.join('\n'), {"1", "2", "3", "4", "5", "6", "7", "\u2026"}},
    };
    for (const auto &c : failures)
        EXPECT_EQ(QuelboTestsSurface::failureLines(c.failure), c.shown) << c.failure.toStdString();
}

namespace {
// Adds a row click to the execution fixture. A failed ASSERT in clickRow returns from the helper
// alone and the calling test goes on, so callers check the outcome of the click themselves.
class TestsSurfaceTest : public ExecutionTest {
protected:
    // Clicks the middle of a result's row, with the surface shown.
    static void clickRow(QuelboTestsSurface &surface, const QString &id)
    {
        // Rows have a place on screen once the surface has a size and is shown. A surface that is
        // already visible keeps the size its test gave it.
        if (!surface.isVisible()) {
            surface.resize(700, 300);
            surface.show();
        }
        // Lets pending layout and updates run first, so that the rectangle read next is the
        // current one.
        QCoreApplication::processEvents();
        const QRect row = surface.rowRect(id);
        ASSERT_FALSE(row.isEmpty()) << id.toStdString();
        // An item view takes its mouse events on the viewport, so the click goes there and the
        // row's rectangle is used in the viewport's coordinates.
        QTest::mouseClick(surface.resultsList()->viewport(), Qt::LeftButton, {}, row.center());
    }
};
} // namespace

// pytest killed by a signal is not a pytest exit code.
TEST_F(TestsSurfaceTest, ARunEndedByASignalNamesIt)
{
    open(false);
    QuelboTestsSurface surface(QuelboDockSurfaceModels::results(model));
    // Puts a finished run straight into the model, with no process started. The exit code is
    // negative, the form that stands for a signal: -11 has to read "signal 11 (SIGSEGV)" and not
    // "exit -11".
    workspaceParts(*model).toolResults.finishTests(-11, QStringLiteral("t.py .\n"),
                                     {{"t.py::test_a", "test_a", "t.py", "PASSED", 0.5, 3}}, std::nullopt);
    // Brings the surface up to date with the model at once, so the texts can be read without
    // waiting for the event loop.
    surface.refreshNow();
    EXPECT_EQ(surface.summaryTexts(), (QStringList{"1 test", "1 passed", "signal 11 (SIGSEGV)"}));
}

TEST_F(TestsSurfaceTest, NoRunYetThenAFinishedRun)
{
    open(false);
    // A project on its .venv: the embedded runtime runs tests by itself,
    // a .venv needs the Helper.
    chooseInterpreter(QuelboInterpreterMode::helperVirtualEnvironment);
    QuelboTestsSurface surface(QuelboDockSurfaceModels::results(model));
    surface.refreshNow();
    // Without the Helper the tests need it: the recovery card, both buttons off.
    EXPECT_EQ(surface.content(), QuelboTestsSurface::Content::need);
    EXPECT_FALSE(surface.runButton()->isEnabled());
    EXPECT_EQ(surface.summaryTexts(), QStringList{"0 tests"});

    // The second result has no duration and the third no line, so both optional values are
    // covered. The skipped test counts in "3 tests" but gets no entry of its own in the summary.
    workspaceParts(*model).toolResults.finishTests(1, QStringLiteral("t.py .Fs\n"),
                                     {{"t.py::test_a", "test_a", "t.py", "PASSED", 0.5, 3},
                                      {"t.py::test_b", "test_b", "t.py", "FAILED", std::nullopt, 7},
                                      {"t.py::test_c", "test_c", "t.py", "SKIPPED", 1.234, std::nullopt}},
                                     std::nullopt);
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboTestsSurface::Content::results);
    EXPECT_EQ(surface.summaryTexts(), (QStringList{"3 tests", "1 passed", "1 failed", "exit 1"}));
    EXPECT_EQ(surface.shownRowIDs(), (QStringList{"t.py::test_a", "t.py::test_b", "t.py::test_c"}));
    // Each row gives its texts their full height: a squeezed name loses its underscores.
    surface.resize(700, 300);
    surface.show();
    QCoreApplication::processEvents();
    // A row holds the name in the body font above a line in the caption font, so the sum of both
    // heights is the least it needs.
    const int twoLines = QFontMetrics(QuelboStyle::font(QuelboTextSize::body)).height()
                         + QFontMetrics(QuelboStyle::font(QuelboTextSize::caption)).height();
    EXPECT_GE(surface.rowRect("t.py::test_a").height(), twoLines);

    // A click on a result without a line opens its file at line 1.
    clickRow(surface, "t.py::test_c");
    // The ASSERT comes before the optional is dereferenced; if no tab had opened, the next line
    // would read an empty value.
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file("t.py"));

    // Switching to the output takes effect without another refreshNow, unlike the changes made in
    // the model.
    surface.setShowOutput(true);
    EXPECT_EQ(surface.content(), QuelboTestsSurface::Content::output);
    EXPECT_EQ(surface.outputView()->toPlainText(), "t.py .Fs\n");
    // A run in progress takes precedence over the chosen output: showOutput is still on, yet the
    // content becomes running.
    workspaceParts(*model).toolResults.setTestsRunning(true);
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboTestsSurface::Content::running);
    EXPECT_FALSE(surface.rerunButton()->isEnabled());
    workspaceParts(*model).toolResults.setTestsRunning(false);
}

// A suite of thousands costs no widget per result: rows are drawn as they
// come into sight, and the last one is there when scrolled to.
TEST_F(TestsSurfaceTest, ThousandsOfResultsBuildNoWidgetPerRow)
{
    // The click at the end opens this file, so it has to exist on disk. The tests/test_m.py named
    // by the other 4999 results is not clicked and needs no file.
    write("tests/test_last.py", "def test_last():\n    pass\n");
    open(false);
    QuelboTestsSurface surface(QuelboDockSurfaceModels::results(model));
    surface.resize(700, 300);
    surface.show();
    QCoreApplication::processEvents();
    // Counted after the surface is shown and its events are handled, so that widgets made on first
    // show are not charged to the results.
    const qsizetype widgets = surface.findChildren<QWidget *>().size();
    QList<QuelboTestCaseResult> many;
    // Multiples of 3 fail, which makes 1667 failures and 3332 passes, so both kinds of row are in
    // the list.
    for (int i = 0; i < 4999; ++i)
        many.append({QStringLiteral("tests/test_m.py::test_%1").arg(i), QStringLiteral("test_%1").arg(i),
                     QStringLiteral("tests/test_m.py"), i % 3 ? "PASSED" : "FAILED", 0.01, i + 1});
    many.append({"tests/test_last.py::test_last", "test_last", "tests/test_last.py", "PASSED", 0.01, 1});
    workspaceParts(*model).toolResults.finishTests(1, QStringLiteral("...\n"), many, std::nullopt);
    surface.refreshNow();
    QCoreApplication::processEvents();
    EXPECT_EQ(surface.shownRowIDs().size(), 5000);
    // The 5000 results may add two widgets at most, whatever their number; one widget for each row
    // would exceed this at once.
    EXPECT_LE(surface.findChildren<QWidget *>().size(), widgets + 2);

    // The row has to be inside the viewport before it is clicked, since the click is sent to the
    // centre of its rectangle.
    surface.resultsList()->scrollToBottom();
    clickRow(surface, "tests/test_last.py::test_last");
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file("tests/test_last.py"));
}

// After a run of every test, the failed one runs again: the list, the badge
// and the header all tell of that run alone, and agree.
TEST_F(TestsSurfaceTest, TheListAndTheCountsShowTheLastRun)
{
    open(false);
    QuelboTestsSurface surface(QuelboDockSurfaceModels::results(model));
    // A reference into the model, so the state read from it further down already reflects the
    // second run.
    auto &results = workspaceParts(*model).toolResults;
    results.startTests(false);
    results.finishTests(1, QStringLiteral("t.py ..F.\n"),
                        {{"t.py::test_a", "test_a", "t.py", "PASSED", 0.1, 1},
                         {"t.py::test_b", "test_b", "t.py", "PASSED", 0.1, 4},
                         {"t.py::test_c", "test_c", "t.py", "FAILED", 0.1, 7},
                         {"t.py::test_d", "test_d", "t.py", "PASSED", 0.1, 9}},
                        std::nullopt);
    surface.refreshNow();
    EXPECT_EQ(surface.summaryTexts(), (QStringList{"4 tests", "3 passed", "1 failed", "exit 1"}));
    EXPECT_EQ(surface.shownRowIDs().size(), 4);

    surface.resize(700, 300);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    QuelboThemedListView *list = surface.resultsList();
    EXPECT_EQ(list->accessibleName(), "Test results");
    results.startTests(true);
    // The second run covers one test, named in the set, whereas the first passed nullopt for a
    // full run. Its single result replaces the four earlier ones instead of being merged with
    // them, so the summary falls from 4 tests to 1.
    results.finishTests(0, QStringLiteral("t.py .\n"), {{"t.py::test_c", "test_c", "t.py", "PASSED", 0.1, 7}},
                        QSet<QString>{"t.py::test_c"});
    surface.refreshNow();
    EXPECT_EQ(surface.summaryTexts(), (QStringList{"1 test", "1 passed", "exit 0"}));
    EXPECT_EQ(surface.shownRowIDs(), QStringList{"t.py::test_c"});
    EXPECT_EQ(results.state().testResults.size(), 1) << "the badge counts the list";
    EXPECT_FALSE(surface.rerunButton()->isEnabled()) << "nothing failed in the last run";
    list->setFocus();
    // Home makes the first row current, which gives currentIndex a row to read. The accessible
    // text holds the name, the status in lower case and the file, so the outcome does not depend
    // on seeing the symbol.
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentIndex().data(Qt::AccessibleTextRole).toString(), "test_c, passed, t.py");
}

TEST_F(TestsSurfaceTest, AFailingTestOpensAtItsLine)
{
    write("test_math.py", "import math\n\n\ndef test_ok():\n    assert 1 + 1 == 2\n\n\ndef test_wrong():\n    assert 1 + 1 == 3\n");
    auto &execution = open(true);
    FakeNativeCoordinator native;
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    // The fake editor records its calls as text, so the test can read which file, line and column
    // the surface asked for.
    workspaceParts(*model).editorBridge.attach(&native);
    QuelboTestsSurface surface(QuelboDockSurfaceModels::results(model));
    surface.refreshNow();
    ASSERT_TRUE(surface.runButton()->isEnabled()) << surface.runButton()->toolTip().toStdString();
    surface.runButton()->click();
    // Not running is also true before a run has begun, so the wait asks for results as well.
    ASSERT_TRUE(spinUntil([&] { return !model->results().testsRunning && !model->results().testResults.isEmpty(); }))
        << model->results().testOutput.toStdString();
    surface.refreshNow();
    EXPECT_EQ(surface.summaryTexts(), (QStringList{"2 tests", "1 passed", "1 failed", "exit 1"}));
    EXPECT_TRUE(surface.rerunButton()->isEnabled());
    const auto &list = model->results().testResults;
    const auto failing = std::find_if(list.begin(), list.end(), [](const auto &r) { return r.status == "FAILED"; });
    // Guards the dereferences that follow, as find_if returns the end iterator if no result has
    // failed.
    ASSERT_NE(failing, list.end());
    clickRow(surface, failing->id);
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file("test_math.py"));
    EXPECT_EQ(failing->line, std::optional<qint64>(9)) << "the failing assertion's line";
    // The reveal may come after the click has returned, so the test waits for it. The calls are
    // counted from the start, which is why the second click below waits for 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return native.calls.filter(QStringLiteral("reveal")).size() == 1; }));
    EXPECT_EQ(native.calls.filter(QStringLiteral("reveal")).last(), QStringLiteral("reveal test_math.py:9:1"));
    // The row shows the assertion pytest reported, under the test's name.
    EXPECT_TRUE(failing->failure.contains(QStringLiteral("== 3"))) << failing->failure.toStdString();
    const auto passing = std::find_if(list.begin(), list.end(), [](const auto &r) { return r.status == "PASSED"; });
    ASSERT_NE(passing, list.end());
    EXPECT_TRUE(passing->failure.isEmpty());
    // A passing test opens where it is defined.
    clickRow(surface, passing->id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return native.calls.filter(QStringLiteral("reveal")).size() == 2; }));
    EXPECT_EQ(native.calls.filter(QStringLiteral("reveal")).last(), QStringLiteral("reveal test_math.py:4:1"));
    // Both rows have the same name and file lines, so the difference is the failure's own: one
    // line height for each line shown, plus 4 pixels.
    EXPECT_EQ(surface.rowRect(failing->id).height() - surface.rowRect(passing->id).height(),
              QuelboTestsSurface::failureLines(failing->failure).size() * QFontMetrics(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true)).height() + 4);
    (void)execution;
}

// However narrow the dock, every button the header shows has its whole
// title; the ones without room are in the header's menu, as usable as before.
TEST_F(TestsSurfaceTest, NoHeaderButtonIsCutShortInANarrowDock)
{
    open(false);
    QuelboTestsSurface surface(QuelboDockSurfaceModels::results(model));
    workspaceParts(*model).toolResults.finishTests(1, QStringLiteral("t.py .F\n"),
                                     {{"t.py::test_a", "test_a", "t.py", "PASSED", 0.5, 3},
                                      {"t.py::test_b", "test_b", "t.py", "FAILED", 0.5, 7}},
                                     std::nullopt);
    surface.refreshNow();
    surface.show();
    QuelboResultsHeader *header = surface.header();
    for (const int width : {280, 360, 440, 900}) {
        // Adds the width to the message of a failure inside this pass of the loop.
        SCOPED_TRACE(width);
        surface.resize(width, 240);
        QCoreApplication::processEvents();
        // The header takes the dock's width and no more.
        ASSERT_EQ(surface.width(), width);
        // A widget is not resized below its minimum, so equal widths here show that the header's
        // content does not force the dock wider than asked.
        ASSERT_EQ(header->width(), width);
        QList<QAbstractButton *> shown;
        // The casts give the braced list one element type, which the range-based loop needs, as
        // the buttons may have different classes.
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(surface.rerunButton()),
                                        static_cast<QAbstractButton *>(surface.runButton()),
                                        static_cast<QAbstractButton *>(header->moreButton())})
            if (button->isVisible())
                shown.append(button);
        ASSERT_FALSE(shown.isEmpty());
        for (QAbstractButton *button : shown) {
            // The size hint is the width a button needs for its whole title, so a narrower button
            // would cut it.
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            // QRect::right() is left + width - 1, so in a header 280 wide a button flush with the
            // edge has its right at 279.
            EXPECT_LE(button->geometry().right(), header->width() - 1) << button->text().toStdString();
        }
        // A button not in the row is in the menu, in the same state.
        if (!surface.rerunButton()->isVisible()) {
            ASSERT_TRUE(header->moreButton()->isVisible());
            QMenu *menu = header->moreButton()->menu();
            // Emitting the signal lets the menu prepare its actions as it does on opening, without
            // a popup taking over the test's input.
            Q_EMIT menu->aboutToShow();
            ASSERT_FALSE(menu->actions().isEmpty());
            EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Rerun Failed"));
            EXPECT_EQ(menu->actions().first()->isEnabled(), surface.rerunButton()->isEnabled());
        }
    }
    // Wide, everything is in the row and the summary is whole.
    EXPECT_TRUE(surface.rerunButton()->isVisible());
    // The loop ended at 900, so these checks are for that width: with no button left over there is
    // nothing for the menu to hold, and it is hidden.
    EXPECT_FALSE(header->moreButton()->isVisible());
    EXPECT_EQ(surface.summaryTexts(), (QStringList{"2 tests", "1 passed", "1 failed", "exit 1"}));
}
