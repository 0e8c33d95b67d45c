// The profiler surface over a real window model: cell texts, the filter and
// the orders, the tabs and content, and a real profile through the stand-in
// Helper whose project row opens its call site on a double click.
#include "tests/apps/quelbo/workspace/run/ExecutionFixture.h"

#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboProfilerStatisticsModel.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/dock/QuelboProfilerRowDelegate.h"
#include "apps/quelbo/workspace/dock/QuelboProfilerSurface.h"
#include "apps/quelbo/workspace/dock/QuelboResultsHeader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using Sort = QuelboProfilerSurface::Sort;

namespace {
// Fills the counts so that a test without recursion needn't name the primitive count: left out, it
// equals `calls`. An entry made with 7 calls shows "7" in the calls cell, while one made with 12
// calls and a last argument of 3 shows "12/3". The primitive count is the last parameter here but
// sits right after `calls` in the struct.
QuelboProfilerEntry entry(const QString &file, qint64 line, const QString &function, qint64 calls, double self, double cumulative,
                          std::optional<qint64> primitive = std::nullopt)
{
    return {file, line, function, calls, primitive.value_or(calls), self, cumulative};
}

// The table's rows by key, in order.
QStringList keys(const QuelboProfilerStatisticsModel &rows)
{
    // Read through the table model, so the list shows what is left after filter and order, not
    // what the window model holds. A key reads file:line:function, and the expectations below are
    // written in that form.
    QStringList keys;
    for (int row = 0; row < rows.rowCount(); ++row)
        keys << rows.keyAt(row);
    return keys;
}

QStringList functions(const QList<QuelboProfilerEntry> &entries)
{
    QStringList names;
    for (const auto &e : entries)
        names << e.function;
    return names;
}
} // namespace

TEST(ProfilerSurfaceRules, CellTexts)
{
    // The unit is chosen from the raw seconds before rounding. 0.99996 is below 1, so it stays in
    // milliseconds, and its 999.96 rounds to "1000.0ms" instead of turning into "1.000s".
    const std::pair<double, const char *> times[] = {{0.0004, "0.4ms"},  {0.99996, "1000.0ms"}, {1, "1.000s"},
                                                     {0.25, "250.0ms"},  {1.5, "1.500s"},       {0, "0.0ms"}};
    for (const auto &[seconds, text] : times)
        EXPECT_EQ(QuelboProfilerStatisticsModel::formattedTime(seconds), text) << seconds;
    EXPECT_EQ(QuelboProfilerStatisticsModel::callsText(entry("/p/a.py", 1, "f", 7, 0, 0)), "7");
    EXPECT_EQ(QuelboProfilerStatisticsModel::callsText(entry("/p/a.py", 1, "f", 12, 0, 0, 3)), "12/3");
    // The project prefix is cut off only where the path begins with it. Other paths stay whole,
    // and the pseudo-file "~" keeps its line number 0.
    EXPECT_EQ(QuelboProfilerStatisticsModel::locationText(entry("/p/src/app.py", 12, "f", 1, 0, 0), "/p/"), "src/app.py:12");
    EXPECT_EQ(QuelboProfilerStatisticsModel::locationText(entry("/usr/lib/x.py", 3, "f", 1, 0, 0), "/p/"), "/usr/lib/x.py:3");
    EXPECT_EQ(QuelboProfilerStatisticsModel::locationText(entry("~", 0, "<built-in method len>", 1, 0, 0), "/p/"), "~:0");
    // Without a duration there is no result to sum up, so the fixed tool name stands in for the
    // numbers.
    EXPECT_EQ(QuelboProfilerSurface::summaryText(std::nullopt, 0), "Python cProfile");
    EXPECT_EQ(QuelboProfilerSurface::summaryText(0.25, 1234), "250.0ms \u00b7 1234 calls");
    // Real output wins over both placeholders. With empty output, either a duration or a true flag
    // is enough to count as a session. Only when both are lacking does the text say that nothing
    // was profiled yet.
    EXPECT_EQ(QuelboProfilerSurface::rawOutputText("hi\n", 1.0, true), "hi\n");
    EXPECT_EQ(QuelboProfilerSurface::rawOutputText("", std::nullopt, false),
              "No profiling session yet. Choose Run to profile the active run configuration.");
    EXPECT_EQ(QuelboProfilerSurface::rawOutputText("", 0.5, false), "The profiled program produced no output.");
    EXPECT_EQ(QuelboProfilerSurface::rawOutputText("", std::nullopt, true), "The profiled program produced no output.");
    // The raw values are also the data of the sort menu's items, which later tests look up with
    // findData, so each has to lead back to its own order. The match is exact: "calls" in lower
    // case finds nothing.
    for (Sort sort : QuelboProfilerSurface::allSorts)
        EXPECT_EQ(QuelboProfilerSurface::sortFromRawValue(QuelboProfilerSurface::rawValue(sort)), sort);
    EXPECT_EQ(QuelboProfilerSurface::rawValue(Sort::total), "Self time");
    EXPECT_EQ(QuelboProfilerSurface::sortFromRawValue("calls"), std::nullopt);
}

TEST(ProfilerSurfaceRules, ANarrowTableGivesUpTheCallsColumnBeforeTheFunction)
{
    // The widths lie on both sides of the point where the calls column goes: it is still there at
    // 360 and gone at 300.
    const std::pair<qreal, bool> cases[] = {{600, true}, {360, true}, {300, false}};
    for (const auto &[width, calls] : cases) {
        const auto columns = QuelboProfilerRowDelegate::columns(QRectF(0, 0, width, 30));
        // A dropped column is reported with no width, so a caller has to check the width before it
        // uses the rectangle.
        EXPECT_EQ(columns.calls.width() > 0, calls) << width;
        EXPECT_GE(columns.function.width(), 60) << width;
        // The function column's right neighbour changes with the width: the calls column while it
        // is there, otherwise the self time column. Comparing with a dropped column would say
        // nothing about an overlap.
        EXPECT_LE(columns.function.right(), calls ? columns.calls.left() : columns.self.left()) << width;
    }
}

TEST(ProfilerSurfaceRules, FilterAndOrder)
{
    // The closing slash is part of the rule. With a bare "/p" the entry in "/p2/x.py" would pass
    // for a project file.
    const QString prefix = QuelboProfilerSurface::projectPrefix(QUrl::fromLocalFile("/p"));
    EXPECT_EQ(prefix, "/p/");
    // In the model's order: largest cumulative time first.
    const QList<QuelboProfilerEntry> entries{
        entry("/p/app.py", 1, "main", 1, 0.01, 0.9),
        entry("/p/.venv/lib/requests.py", 5, "get", 4, 0.3, 0.5),
        entry("/p/src/util.py", 3, "helper", 40, 0.2, 0.4),
        entry("/other/z.py", 2, "outside", 40, 0.4, 0.4),
        entry("/p/src/site-packages/y.py", 9, "vendored", 2, 0.1, 0.2),
        entry("/p/./src/../src/util.py", 8, "parse", 40, 0.05, 0.1),
        entry("/p2/x.py", 1, "neighbour", 1, 0, 0.05),
        entry("/p/node_modules/n.py", 1, "node", 1, 0, 0.01),
    };
    // One call of filteredEntries and the function names it should give, in order. Project only
    // leaves out .venv, site-packages and node_modules as well as files elsewhere, and
    // "/p/./src/../src/util.py" still counts as lying inside. A search of blanks filters nothing,
    // case is ignored, and "util.py:3" finds nothing because the line number isn't part of the
    // searched text.
    struct Case {
        const char *search;
        bool projectOnly;
        Sort sort;
        QStringList expected;
    };
    const Case cases[] = {
        {"", true, Sort::cumulative, {"main", "helper", "parse"}},
        {"  \t", true, Sort::cumulative, {"main", "helper", "parse"}},
        {"", false, Sort::cumulative, {"main", "get", "helper", "outside", "vendored", "parse", "neighbour", "node"}},
        {"MAIN", true, Sort::cumulative, {"main"}},
        {"src", false, Sort::cumulative, {"helper", "vendored", "parse"}},
        {"util.py:3", false, Sort::cumulative, {}},
        {"", false, Sort::total, {"outside", "get", "helper", "vendored", "parse", "main", "neighbour", "node"}},
        // Equal counts keep the model's order.
        {"", false, Sort::calls, {"helper", "outside", "parse", "get", "vendored", "main", "neighbour", "node"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(functions(QuelboProfilerSurface::filteredEntries(entries, c.search, c.projectOnly, c.sort, prefix)), c.expected)
            << c.search << " " << c.projectOnly << " " << int(c.sort);

    // A project file for opening is any file under the folder, the environment's included.
    EXPECT_TRUE(QuelboProfilerSurface::isProjectFile("/p/.venv/lib/requests.py", prefix));
    EXPECT_FALSE(QuelboProfilerSurface::isProjectFile("/p2/x.py", prefix));
    // This path begins with "/p/" as plain text but leads to "/q/x.py". A bare prefix comparison
    // would take it, so the path has to be cleaned before it is compared.
    EXPECT_FALSE(QuelboProfilerSurface::isProjectFile("/p/../q/x.py", prefix));
}

namespace {
// Adds nothing to the execution fixture; it only gives these tests their own suite name.
class ProfilerSurfaceTest : public ExecutionTest {};
} // namespace

// One surface is led through its states in turn, so the order of the steps matters: the switch,
// the sort order and the chosen tab carry over from one block to the next.
TEST_F(ProfilerSurfaceTest, StatesAndFilters)
{
    open(false);
    QuelboProfilerSurface surface(QuelboDockSurfaceModels::results(model));
    EXPECT_EQ(surface.content(), QuelboProfilerSurface::Content::empty);
    ASSERT_NE(surface.emptyStateView(), nullptr);
    EXPECT_EQ(surface.emptyStateView()->messageLabel()->text(), "No profiling session yet.");
    ASSERT_NE(surface.emptyStateView()->footnoteLabel(), nullptr);
    EXPECT_EQ(surface.emptyStateView()->footnoteLabel()->text(), "Profiler uses Python cProfile and does not modify your project.");
    EXPECT_EQ(surface.summary(), "Python cProfile");
    surface.setShowOutput(true);
    EXPECT_EQ(surface.outputView()->toPlainText(), "No profiling session yet. Choose Run to profile the active run configuration.");
    surface.setShowOutput(false);

    QuelboProjectToolExecutor::ProfilerRunResult profile;
    profile.entries = {entry(file("app.py"), 4, "main", 1, 0.01, 0.9), entry(file(".venv/lib/dep.py"), 7, "dep", 3, 0.5, 0.6),
                       entry("/usr/lib/python3.11/json/decoder.py", 332, "decode", 2, 0.3, 0.3),
                       entry(file("app.py"), 0, "<module>", 1, 0.001, 0.002)};
    profile.duration = 0.95;
    profile.totalCalls = 7;
    workspaceParts(*model).toolResults.finishProfiler(profile);
    // Refreshing by hand brings the new result into the surface at once, so the expectations can
    // follow without waiting.
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboProfilerSurface::Content::table);
    EXPECT_EQ(surface.summary(), "950.0ms \u00b7 7 calls");
    // The project filter is on from the start and holds back the .venv and library entries, which
    // leaves main and <module>. The badge counts these rows, while the summary keeps the profile's
    // own total of 7 calls.
    EXPECT_EQ(surface.tableModel()->rowCount(), 2);
    EXPECT_EQ(surface.header()->resultsTab()->badge(), std::optional<QString>("2"));
    surface.setShowOutput(true);
    EXPECT_EQ(surface.outputView()->toPlainText(), "The profiled program produced no output.");
    surface.setShowOutput(false);

    // With the filter off all four entries show. The tooltips follow the rule for opening, not the
    // one for filtering: the .venv row offers to open although the filter had hidden it, while the
    // library row shows only its path.
    surface.projectFilesOnlySwitch()->click();
    EXPECT_EQ(surface.tableModel()->rowCount(), 4);
    EXPECT_EQ(surface.tableModel()->index(2).data(Qt::ToolTipRole).toString(), "/usr/lib/python3.11/json/decoder.py");
    EXPECT_EQ(surface.tableModel()->index(1).data(Qt::ToolTipRole).toString(), "Double-click to open this call site");
    // The item is found by its raw value, not its position. The .venv entry leads with 0.5 s of
    // self time, ahead of 0.3, 0.01 and 0.001.
    surface.sortMenu()->setCurrentIndex(surface.sortMenu()->findData("Self time"));
    EXPECT_EQ(keys(*surface.tableModel()).first(), file(".venv/lib/dep.py") + ":7:dep");
    QTest::keyClicks(surface.searchField(), "DECODE");
    EXPECT_EQ(keys(*surface.tableModel()), QStringList{"/usr/lib/python3.11/json/decoder.py:332:decode"});
    surface.searchField()->clear();
    QTest::keyClicks(surface.searchField(), "nothing here");
    // The filter keeps nothing: the table stays with an empty list and a badge of 0.
    EXPECT_EQ(surface.content(), QuelboProfilerSurface::Content::table);
    EXPECT_EQ(surface.header()->resultsTab()->badge(), std::optional<QString>("0"));
    surface.searchField()->clear();

    // Opening: a file outside does nothing, one in the project's .venv opens; line 0 opens at 1.
    FakeWebCoordinator editor;
    workspaceParts(*model).editorBridge.attach(&editor);
    // The indexes go into the model's own list, which the surface's sort order and search leave
    // alone. The outside file has to come first, since an unset selection proves something only
    // while nothing has been opened.
    surface.openCallSite(model->results().profilerEntries[2]);
    EXPECT_FALSE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    // So far only the profile entry named this file; it has to exist on disk before the editor can
    // open it.
    write(".venv/lib/dep.py", "x = 1\n");
    surface.openCallSite(model->results().profilerEntries[1]);
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file(".venv/lib/dep.py"));
    surface.openCallSite(model->results().profilerEntries[3]);
    EXPECT_TRUE(editor.calls.contains("reveal app.py:1:1")) << editor.calls.join(" | ").toStdString();
    // The bridge was given the address of a local object that goes away before the fixture's model
    // does, so it has to be detached first.
    workspaceParts(*model).editorBridge.detach(&editor);

    // A refusal with entries held shows only on the raw output tab.
    workspaceParts(*model).toolResults.refuseProfiler(QStringLiteral("Choose a Python script in the active run configuration."));
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboProfilerSurface::Content::table);
    surface.setShowOutput(true);
    EXPECT_EQ(surface.outputView()->toPlainText(), model->results().profilerOutput);
    // The raw output tab is still chosen here, and the content is reported as running all the
    // same. The run button is off meanwhile, so a second profile can't be started from it.
    workspaceParts(*model).toolResults.startProfiler(QStringLiteral("Profiling app.py\u2026"));
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboProfilerSurface::Content::running);
    EXPECT_FALSE(surface.runButton()->isEnabled());
    // Ends the run that startProfiler began, so the model isn't torn down while it counts as
    // running.
    workspaceParts(*model).toolResults.failProfiler(QStringLiteral("Profiling stopped."));
}

// Quelbo started inside the project folder, which even holds files named
// like the interpreter's pseudo-files: those rows are still no project files,
// neither kept by "Project files only" nor opened.
TEST_F(ProfilerSurfaceTest, PseudoFileNamesAreNeverResolvedAsPaths)
{
    // The working folder belongs to the whole process, so the guard puts it back even when an
    // ASSERT leaves the test early. The change is what gives the test its point: taken as a
    // relative path, "<string>" would now name a file in the project.
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(projectPath));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(startedIn); });
    // Each name gets a real file, so a check that merely asks whether the path exists would say
    // yes.
    const QStringList pseudoNames{"<frozen runpy>", "<string>", "~", "<stdin>"};
    for (const QString &name : pseudoNames)
        write(name, "x = 1\n");
    write("app.py", "x = 1\n");
    open(false);
    QuelboProfilerSurface surface(QuelboDockSurfaceModels::results(model));

    QuelboProjectToolExecutor::ProfilerRunResult profile;
    profile.entries = {entry(file("app.py"), 1, "main", 1, 0.01, 0.9)};
    for (const QString &name : pseudoNames)
        profile.entries.append(entry(name, 1, "in " + name, 1, 0.01, 0.5));
    profile.duration = 0.95;
    profile.totalCalls = 5;
    workspaceParts(*model).toolResults.finishProfiler(profile);
    surface.refreshNow();
    EXPECT_EQ(keys(*surface.tableModel()), QStringList{file("app.py") + ":1:main"});

    FakeWebCoordinator editor;
    workspaceParts(*model).editorBridge.attach(&editor);
    // Skips main, the one real file. It is opened only at the end, because the selection has to
    // stay unset while the pseudo-files are tried.
    for (const auto &pseudo : model->results().profilerEntries.mid(1)) {
        EXPECT_FALSE(QuelboProfilerSurface::isProjectFile(pseudo.file, QuelboProfilerSurface::projectPrefix(model->projectURL())))
            << pseudo.file.toStdString();
        surface.openCallSite(pseudo);
        EXPECT_FALSE(workspaceParts(*model).editorTabs.selectedFileURL().has_value()) << pseudo.file.toStdString();
    }
    // The tooltip names the pseudo-file rather than offering to open it.
    surface.projectFilesOnlySwitch()->click();
    // The pseudo entries all have 0.5 s of cumulative time and keep their order behind main, so
    // row 1 is the first of them.
    ASSERT_EQ(surface.tableModel()->rowCount(), 5);
    EXPECT_EQ(surface.tableModel()->index(1).data(Qt::ToolTipRole).toString(), "<frozen runpy>");
    // The real project file still opens.
    surface.openCallSite(model->results().profilerEntries[0]);
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file("app.py"));
    workspaceParts(*model).editorBridge.detach(&editor);
}

TEST_F(ProfilerSurfaceTest, ARealProfileOpensItsCallSite)
{
    write("work.py", "def inner():\n    return sum(range(20000))\n\n\ndef outer():\n    return [inner() for _ in range(20)]\n\n\n"
                     "outer()\nprint('profiled')\n");
    open(true);
    workspaceParts(*model).editorTabs.openFile(url("work.py"));
    // Opening may finish later than the call, so the run waits until the file is the selected one.
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("work.py"); }));
    QuelboProfilerSurface surface(QuelboDockSurfaceModels::results(model));
    surface.resize(900, 400);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    surface.runButton()->click();
    // The wait ends as soon as the flag is false, so it relies on the click having set it before
    // returning. The limit is long because a real interpreter has to start and finish.
    ASSERT_TRUE(spinUntil([&] { return !model->results().profilerRunning; }, 120000));
    surface.refreshNow();
    ASSERT_EQ(surface.content(), QuelboProfilerSurface::Content::table) << model->results().profilerOutput.toStdString();
    // Project files only, largest cumulative time first: the module, then outer, then inner.
    const QStringList ids = keys(*surface.tableModel());
    ASSERT_GE(ids.size(), 3) << ids.join(", ").toStdString();
    for (const QString &id : ids)
        EXPECT_TRUE(id.startsWith(file("work.py"))) << id.toStdString();
    // The colon in front makes the whole function name match and not just its ending. A name that
    // isn't in the list gets ids.size().
    const auto position = [&](const QString &function) {
        return std::find_if(ids.begin(), ids.end(), [&](const QString &id) { return id.endsWith(u':' + function); }) - ids.begin();
    };
    EXPECT_LT(position("outer"), position("inner"));
    EXPECT_TRUE(surface.summary().endsWith(" calls")) << surface.summary().toStdString();

    surface.sortMenu()->setCurrentIndex(surface.sortMenu()->findData("Calls"));
    EXPECT_TRUE(keys(*surface.tableModel()).first().endsWith(":inner")) << keys(*surface.tableModel()).join(", ").toStdString();

    FakeWebCoordinator editor;
    workspaceParts(*model).editorBridge.attach(&editor);
    // The table lays its rows out once it shows.
    const QString first = keys(*surface.tableModel()).first();
    // The click needs real coordinates, and a row has none until the list is visible and laid out.
    ASSERT_TRUE(spinUntil([&] { return surface.table()->isVisible() && surface.tableRowRect(first).height() > 0; }, 5000));
    QTest::qWait(50);
    const QRect row = surface.tableRowRect(first);
    // A double click as the window system sends it: a click, then the second press as a double click.
    QTest::mouseClick(surface.table()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(editor.calls.isEmpty()) << "a single click does nothing";
    QTest::mouseDClick(surface.table()->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(spinUntil([&] { return editor.calls.contains("reveal work.py:1:1"); }, 5000)) << editor.calls.join(" | ").toStdString();

    // The keyboard: the current row opens with Return, and keeps being current through a new order.
    QuelboThemedListView *table = surface.table();
    const auto inner = surface.tableModel()->rowOf(keys(*surface.tableModel()).first());
    ASSERT_TRUE(inner);
    table->setCurrentRow(*inner);
    // Without this the call recorded for the double click would satisfy the check for the Return
    // key.
    editor.calls.clear();
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_TRUE(editor.calls.contains("reveal work.py:1:1")) << editor.calls.join(" | ").toStdString();
    // By cumulative time inner moves down from the first row, behind outer. The current row
    // therefore has to follow the entry's key; a kept row number would now point at another
    // function. Current and selected are separate states in Qt, so both are checked.
    surface.sortMenu()->setCurrentIndex(surface.sortMenu()->findData("Cumulative"));
    ASSERT_GE(table->currentRow(), 0);
    EXPECT_EQ(surface.tableModel()->keyAt(table->currentRow()), first);
    EXPECT_TRUE(table->selectionModel()->isSelected(table->currentIndex()));
    EXPECT_TRUE(surface.tableModel()->index(table->currentRow()).data(Qt::AccessibleTextRole).toString().startsWith("inner, work.py:1, "));
    workspaceParts(*model).editorBridge.detach(&editor);

    // Goes through the tab button as a user would, not through setShowOutput, and finds what the
    // script itself printed.
    surface.header()->outputTab()->click();
    EXPECT_TRUE(surface.outputView()->toPlainText().contains("profiled"));
}
