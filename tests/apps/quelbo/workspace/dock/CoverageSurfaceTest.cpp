// The coverage surface over a real window model: the summary, bands and
// first missed line, the tabs and content, the editor switch following the
// editor engine, and a real coverage run through the stand-in Helper whose
// file row opens the file at its first missed line.
#include "tests/apps/quelbo/workspace/run/ExecutionFixture.h"

#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/workspace/dock/QuelboCoverageRowDelegate.h"
#include "apps/quelbo/workspace/dock/QuelboCoverageSurface.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboCoverageReportModel.h"
#include "apps/quelbo/workspace/dock/QuelboResultsHeader.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using Band = QuelboCoverageSurface::Band;

TEST(CoverageSurfaceRules, FirstMissingLine)
{
    const std::pair<const char *, qint64> cases[] = {
        {"12-15, 20", 12}, {"45->exit", 45}, {"7", 7},       {"", 1},        {"exit", 1},      {" \t9 ", 9},
        {"3-5, 9", 3},     {",5", 5},        {"->7", 1},     {"+4", 4},      {"++4", 1},       {"3x", 1},
        {"12->15", 12},    {"-5", 5},        {"99999999999999999999", 1},   {" 8 , 2", 8},    {"4 2", 1},
    };
    for (const auto &[text, line] : cases)
        EXPECT_EQ(QuelboCoverageSurface::firstMissingLine(QString::fromUtf8(text)), line) << text;
}

TEST(CoverageSurfaceRules, BandsSummaryAndLocations)
{
    // Both limits belong to the band above them: 80 is already high and 50 already middle, so each
    // is paired with the value one below.
    const std::pair<qint64, Band> bands[] = {{100, Band::high}, {80, Band::high},   {79, Band::middle},
                                             {50, Band::middle}, {49, Band::low},   {0, Band::low}};
    for (const auto &[percent, band] : bands)
        EXPECT_EQ(QuelboCoverageSurface::band(percent), band) << percent;
    const QuelboChromeColors ink = QuelboChromeColors::fromPalette(QuelboPalette{});
    // The colours use the same limits as the bands: 80 is success, 50 highlight and 49 error.
    EXPECT_EQ(QuelboCoverageSurface::percentColour(80, ink), ink.colour(QuelboColourRole::success));
    EXPECT_EQ(QuelboCoverageSurface::percentColour(50, ink), ink.colour(QuelboColourRole::highlight));
    EXPECT_EQ(QuelboCoverageSurface::percentColour(49, ink), ink.colour(QuelboColourRole::error));

    EXPECT_EQ(QuelboCoverageSurface::coverageSummary({}), "Coverage");
    // A lone file's 90% is not the project's figure, so without a TOTAL row the summary stays a
    // bare title.
    EXPECT_EQ(QuelboCoverageSurface::coverageSummary({{"a.py", 10, 1, 90, "3"}}), "Coverage");
    // The percentage is taken from the TOTAL row as given. Working it out from 20 statements and 6
    // missed would give 70, not 71.
    EXPECT_EQ(QuelboCoverageSurface::coverageSummary({{"a.py", 10, 1, 90, "3"}, {"TOTAL", 20, 6, 71, ""}}),
              "Project coverage \u00b7 71%");
    EXPECT_TRUE(QuelboCoverageSurface::isTotal({"TOTAL", 0, 0, 0, ""}));
    // The comparison respects case, so a file named "total" stays an ordinary row.
    EXPECT_FALSE(QuelboCoverageSurface::isTotal({"total", 0, 0, 0, ""}));

    // The project URL has no trailing slash. Plain URL resolution would then replace the last part
    // and give /work/pkg/a.py, so the second case checks that "p" is kept.
    const QUrl project = QUrl::fromLocalFile("/work/p");
    EXPECT_EQ(QuelboCoverageSurface::location(project, "/abs/x.py").toLocalFile(), "/abs/x.py");
    EXPECT_EQ(QuelboCoverageSurface::location(project, "pkg/a.py").toLocalFile(), "/work/p/pkg/a.py");
}

TEST(CoverageSurfaceRules, ANarrowRowGivesUpItsCountsBeforeTheName)
{
    // Which columns a row keeps at a width; the name always keeps 80 points or more when it can.
    struct Case {
        qreal width;
        bool missed, missing;
    };
    // The missed count is the first to go, at 400, and the missing lines follow at 300.
    const Case cases[] = {{700, true, true}, {400, false, true}, {300, false, false}};
    for (const Case &c : cases) {
        const auto columns = QuelboCoverageRowDelegate::columns(QRectF(0, 0, c.width, 24), 70);
        // A column that was given up comes back as an empty rectangle, so isEmpty tells whether it
        // is shown.
        EXPECT_EQ(!columns.missed.isEmpty(), c.missed) << c.width;
        EXPECT_EQ(!columns.missing.isEmpty(), c.missing) << c.width;
        EXPECT_GE(columns.name.width(), 80) << c.width;
        // Nothing overlaps: each column ends before the next begins.
        EXPECT_LE(columns.name.right(), columns.missed.isEmpty() ? columns.bar.left() : columns.missed.left()) << c.width;
        // The percentage is followed by the missing lines or, when those are dropped, by the row's
        // right edge. The rectangle starts at 0, so its width is that edge.
        EXPECT_LE(columns.percent.right(), columns.missing.isEmpty() ? c.width : columns.missing.left()) << c.width;
    }
}

namespace {
// The class adds nothing to ExecutionTest; it gives these tests a suite name of their own.
class CoverageSurfaceTest : public ExecutionTest {};

// The report's rows by file name, in order.
QStringList names(const QuelboCoverageReportModel &rows)
{
    QStringList names;
    // The key of a row is its file name, so one list checks both which rows exist and their order.
    for (int row = 0; row < rows.rowCount(); ++row)
        names << rows.keyAt(row);
    return names;
}
} // namespace

TEST_F(CoverageSurfaceTest, TheWebEngineHintOpensSettingsAtEditing)
{
    open(false);
    // The settings file lies in the test's own home directory. The manager is given the addresses
    // of the store and the registry, so both are declared before it and outlive it.
    QuelboSettingsStore engineDefaults(helper.home.path() + QStringLiteral("/engine.json"));
    QuelboWorkspaceRegistry engineRegistry;
    QuelboEditorEngineManager engines(&engineDefaults, &engineRegistry);
    int shown = 0;
    QStringList requested;
    // The callback stands in for opening the settings window and records the page asked for. It
    // captures by reference, so the counter and the list are declared before the surface.
    QuelboCoverageSurface surface(QuelboDockSurfaceModels::coverage(model, engines, [&](const QString &page) {
        ++shown;
        requested.append(page);
    }));
    QTest::mouseClick(surface.hintLabel(), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(requested, QStringList{"editor"});

    engines.switchEngine(QuelboEditorEngine::native);
    // The switch of engine may finish later, so the test spins until the manager reports it and
    // then refreshes the surface before clicking again.
    ASSERT_TRUE(spinUntil([&] { return engines.selectedEngine() == QuelboEditorEngine::native; }));
    surface.refreshNow();
    QTest::mouseClick(surface.hintLabel(), Qt::LeftButton);
    EXPECT_EQ(shown, 1) << "with the native engine the hint is only a legend";
}

TEST_F(CoverageSurfaceTest, StatesFollowTheModelAndTheEngine)
{
    open(false);
    QuelboSettingsStore engineDefaults(helper.home.path() + QStringLiteral("/engine.json"));
    QuelboWorkspaceRegistry engineRegistry;
    QuelboEditorEngineManager engines(&engineDefaults, &engineRegistry);
    // A project on its .venv: the embedded runtime runs tests by itself,
    // a .venv needs the Helper.
    chooseInterpreter(QuelboInterpreterMode::helperVirtualEnvironment);
    QuelboCoverageSurface surface(QuelboDockSurfaceModels::coverage(model, engines));
    // Without the Helper coverage needs it: the recovery card, Run off with the need's message.
    EXPECT_EQ(surface.content(), QuelboCoverageSurface::Content::need);
    EXPECT_FALSE(surface.runButton()->isEnabled());
    EXPECT_TRUE(surface.runButton()->toolTip().startsWith("Set up the optional Quelbo Helper")) << surface.runButton()->toolTip().toStdString();
    EXPECT_EQ(surface.summaryText(), "Coverage");
    // The badge counts the report's rows and shows "0" rather than nothing before the first run.
    EXPECT_EQ(surface.header()->resultsTab()->badge(), std::optional<QString>("0"));
    EXPECT_FALSE(surface.editorSwitch()->isEnabled());
    // The output tab has a placeholder before any run. The surface goes back to the results
    // afterwards, because the checks below expect the report there.
    surface.setShowOutput(true);
    EXPECT_EQ(surface.outputView()->toPlainText(), "No output.");
    surface.setShowOutput(false);

    // A finished report is handed straight to the results model, so these checks need no
    // interpreter, tests or Helper. Each entry holds the name, statements, missed statements,
    // percentage and missing lines.
    workspaceParts(*model).toolResults.finishCoverage(0,
                                        {{"app.py", 40, 3, 92, "12-15, 20"}, {"/elsewhere/lib.py", 20, 11, 45, ""},
                                         {"TOTAL", 60, 14, 71, ""}},
                                        {}, workspaceParts(*model).documentState.editorRevision(), QStringLiteral("Name  Stmts  Miss  Cover\n"));
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboCoverageSurface::Content::report);
    EXPECT_EQ(names(*surface.reportModel()), (QStringList{"app.py", "/elsewhere/lib.py", "TOTAL"}));
    EXPECT_EQ(surface.summaryText(), "Project coverage \u00b7 71%");
    // The TOTAL row is counted too: two files and the total make 3.
    EXPECT_EQ(surface.header()->resultsTab()->badge(), std::optional<QString>("3"));

    // The web engine: the switch stays off and the hint names the native engine.
    EXPECT_FALSE(surface.editorSwitch()->isEnabled());
    EXPECT_EQ(surface.hintText(), "Editor highlighting needs the Native editor engine");
    engines.switchEngine(QuelboEditorEngine::native);
    // The surface is not refreshed by hand here. Waiting for the enabled switch as well shows that
    // it follows the engine by itself.
    ASSERT_TRUE(spinUntil([&] { return engines.selectedEngine() == QuelboEditorEngine::native && surface.editorSwitch()->isEnabled(); }));
    EXPECT_EQ(surface.hintText(), "Green: covered \u00b7 Red: missed");
    surface.editorSwitch()->click();
    EXPECT_TRUE(model->results().showCoverageInEditor);

    // Clicks: a file opens at its first missed line, an absolute name as it stands, the total not at all.
    FakeWebCoordinator editor;
    workspaceParts(*model).editorBridge.attach(&editor);
    surface.resize(900, 300);
    surface.show();
    // The clicks below aim at row rectangles, so the list has to be shown and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    // The total is clicked first, while no file is selected. After a file had been opened, an
    // ignored click could not be told from one that opened something.
    QTest::mouseClick(surface.report()->viewport(), Qt::LeftButton, {}, surface.reportRowRect("TOTAL").center());
    EXPECT_FALSE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    QTest::mouseClick(surface.report()->viewport(), Qt::LeftButton, {}, surface.reportRowRect("app.py").center());
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file("app.py"));
    EXPECT_TRUE(editor.calls.contains("reveal app.py:12:1")) << editor.calls.join(" | ").toStdString();
    surface.open(model->results().coverageEntries[1]);
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), "/elsewhere/lib.py");
    EXPECT_TRUE(editor.calls.contains("reveal lib.py:1:1")) << editor.calls.join(" | ").toStdString();

    // The keyboard: End, Home and the arrows move the current row, Return opens it.
    QuelboThemedListView *list = surface.report();
    EXPECT_EQ(list->accessibleName(), "Coverage report");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    // Three rows, so End lands on index 2. Home and Down then give 1, and Up goes back to app.py
    // at 0.
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Up);
    // The earlier click left the same reveal in the list; clearing it makes sure the next one
    // comes from Return.
    editor.calls.clear();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file("app.py"));
    EXPECT_TRUE(editor.calls.contains("reveal app.py:12:1")) << editor.calls.join(" | ").toStdString();
    EXPECT_EQ(surface.reportModel()->index(0).data(Qt::AccessibleTextRole).toString(),
              "app.py, 92% covered, 3 of 40 statements missed, missing lines 12-15, 20");
    // The bridge was given the address of a local object, so it is detached before that object
    // goes away.
    workspaceParts(*model).editorBridge.detach(&editor);

    // A rerun that changes one file's figures and adds another changes only those rows: the current row stays.
    QSignalSpy resets(surface.reportModel(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(surface.reportModel(), &QAbstractItemModel::rowsInserted);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 1);
    // new.py comes in above /elsewhere/lib.py and pushes it from index 1 to 2, while app.py and
    // TOTAL get new figures.
    workspaceParts(*model).toolResults.finishCoverage(0,
                                        {{"app.py", 40, 1, 97, "20"}, {"new.py", 5, 0, 100, ""}, {"/elsewhere/lib.py", 20, 11, 45, ""},
                                         {"TOTAL", 65, 12, 81, ""}},
                                        {}, workspaceParts(*model).documentState.editorRevision(), QStringLiteral("Name  Stmts  Miss  Cover\n"));
    surface.refreshNow();
    // A model reset would make the view lose its current row and selection, so the rerun must be
    // applied as one insertion plus updates in place.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(names(*surface.reportModel()), (QStringList{"app.py", "new.py", "/elsewhere/lib.py", "TOTAL"}));
    // The row is compared by its key because its index has changed; the current row has to follow
    // the file, not the number.
    EXPECT_EQ(surface.reportModel()->keyAt(list->currentRow()), "/elsewhere/lib.py");
    EXPECT_TRUE(list->selectionModel()->isSelected(list->currentIndex()));

    // A run in progress shows the progress line on both tabs; the editor bar stays.
    workspaceParts(*model).toolResults.startCoverage();
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboCoverageSurface::Content::running);
    surface.setShowOutput(true);
    EXPECT_EQ(surface.content(), QuelboCoverageSurface::Content::running);
    EXPECT_FALSE(surface.runButton()->isEnabled());
    EXPECT_FALSE(surface.editorSwitch()->isEnabled());
    EXPECT_TRUE(surface.editorSwitch()->isVisible());
    // This ends the run begun by startCoverage, so the test does not finish with coverage marked
    // as running.
    workspaceParts(*model).toolResults.coverageStopped();
}

TEST_F(CoverageSurfaceTest, ARealRunListsTheFilesAndOpensOne)
{
    write("calc.py", "def add(a, b):\n    return a + b\n\n\ndef unused():\n    return 0\n");
    write("tests/test_calc.py", "from calc import add\n\n\ndef test_add():\n    assert add(1, 2) == 3\n");
    open(true);
    ASSERT_GT(model->projectTestFileCount(), 0);
    QuelboCoverageSurface surface(QuelboDockSurfaceModels::coverage(model, QuelboEditorEngineManager::shared()));
    surface.resize(900, 300);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    // An empty report says so and offers the run.
    EXPECT_EQ(surface.content(), QuelboCoverageSurface::Content::empty);
    ASSERT_NE(surface.emptyStateView(), nullptr);
    EXPECT_EQ(surface.emptyStateView()->messageLabel()->text(), "No coverage report yet.");
    ASSERT_TRUE(surface.runButton()->isEnabled()) << surface.runButton()->toolTip().toStdString();
    surface.runButton()->click();
    // The wait ends as soon as the flag is false, so it relies on the click having set it already.
    // The limit is two minutes, since a real run takes place.
    ASSERT_TRUE(spinUntil([&] { return !model->results().coverageRunning; }, 120000));
    surface.refreshNow();
    ASSERT_EQ(surface.content(), QuelboCoverageSurface::Content::report) << model->results().coverageOutput.toStdString();
    const auto &entries = model->results().coverageEntries;
    // The entry is looked up by name, because test files may be listed beside it. The check that
    // follows must stop the test before the iterator is used.
    const auto calc = std::find_if(entries.begin(), entries.end(), [](const auto &e) { return e.name == "calc.py"; });
    ASSERT_NE(calc, entries.end()) << names(*surface.reportModel()).join(", ").toStdString();
    EXPECT_EQ(calc->missingLines, "6");
    EXPECT_EQ(names(*surface.reportModel()).last(), "TOTAL");
    // The figure itself depends on which files the run counts, so the text is checked up to the
    // number.
    EXPECT_TRUE(surface.summaryText().startsWith("Project coverage \u00b7 ")) << surface.summaryText().toStdString();

    FakeWebCoordinator editor;
    workspaceParts(*model).editorBridge.attach(&editor);
    QTest::mouseClick(surface.report()->viewport(), Qt::LeftButton, {}, surface.reportRowRect("calc.py").center());
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file("calc.py"));
    // The missing line "6" from the real report becomes the position opened in the editor.
    EXPECT_TRUE(editor.calls.contains("reveal calc.py:6:1")) << editor.calls.join(" | ").toStdString();
    workspaceParts(*model).editorBridge.detach(&editor);

    surface.header()->outputTab()->click();
    EXPECT_EQ(surface.content(), QuelboCoverageSurface::Content::output);
    // The output tab keeps the tool's own text, which names the file as well.
    EXPECT_TRUE(surface.outputView()->toPlainText().contains("calc.py"));
}
