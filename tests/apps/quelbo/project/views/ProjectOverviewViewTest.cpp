/*
 * Drives the project overview widget through its public surface: a snapshot, an activity and a set
 * of callbacks go in as one value, and mouse or key presses come back out through those callbacks.
 * Most tests build the value with a shared helper whose callbacks append a word to a string list,
 * so what a press did can be compared as text. Each setValue replaces both the shown state and the
 * callbacks, so presses are checked against the latest value. The last two tests leave the full
 * view aside and give the detail row and the output block literal text to shorten.
 */
#include "OverviewProjects.h"

#include "apps/quelbo/project/views/QuelboProjectDiagnosticRow.h"
#include "apps/quelbo/project/views/QuelboProjectHealthOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectInterpreterOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewDetailRow.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewFooter.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewHeader.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectProblemsOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectRunOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsValueRow.h"
#include "apps/quelbo/project/views/QuelboProjectSummaryOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectTaskOutputBlock.h"
#include "apps/quelbo/project/views/QuelboProjectTaskOverviewView.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

// The overview as its host uses it: a value in, presses out, and a new
// value after every change.

namespace {

using Item = QuelboProjectOverviewContent::FooterItem;
using Activity = QuelboProjectStatusActivity;

// Every action of the value writes its name into `log`.
QuelboProjectOverviewValue loggingValue(const std::optional<QuelboProjectSnapshot> &snapshot, const Activity &activity,
                                        QStringList &log)
{
    QuelboProjectOverviewValue v;
    v.snapshot = snapshot;
    v.activity = activity;
    // The callbacks hold `log` by reference, so the list has to be alive for every press made
    // while this value is installed. Task and diagnostic entries also carry their argument, as in
    // "task compile" or "diagnostic d1", which shows what was handed over and not just that
    // something fired.
    v.onOpenSettings = [&log] { log << "settings"; };
    v.onRunConfiguration = [&log] { log << "run"; };
    v.onStopRunConfiguration = [&log] { log << "stop run"; };
    v.onCreateVirtualEnvironment = [&log] { log << "create"; };
    v.onInstallProjectDependencies = [&log] { log << "install"; };
    v.onRunProjectTask = [&log](QuelboProjectTask task) { log << "task " + quelboProjectTaskRaw(task); };
    v.onStopProjectTask = [&log] { log << "stop task"; };
    v.onRefreshStatus = [&log] { log << "refresh"; };
    v.onOpenProject = [&log] { log << "open"; };
    v.onRevealVirtualEnvironment = [&log] { log << "reveal"; };
    v.onOpenHelperDownload = [&log] { log << "helper"; };
    v.onOpenDiagnostic = [&log](const QuelboProjectDiagnostic &d) { log << "diagnostic " + d.id; };
    return v;
}

QList<QuelboProjectDiagnostic> diagnostics(int count)
{
    QList<QuelboProjectDiagnostic> list;
    for (int i = 0; i < count; ++i)
        list << QuelboProjectDiagnostic{QString("d%1").arg(i), "/p/src/a.py", QString("src/a.py"), i + 1, 5, "warning",
                                        QString("Problem %1").arg(i), std::nullopt};
    return list;
}

// A count of 0 gives a passing record with exit code 0, and any larger count a failed one with
// exit code 1. The diagnostics are assigned in both cases, so a clean run carries an empty list
// rather than no list.
QuelboProjectTaskRecord analyzeRecord(int count)
{
    QuelboProjectTaskRecord r;
    r.task = QuelboProjectTask::analyze;
    r.ok = count == 0;
    r.exitCode = count == 0 ? 0 : 1;
    r.finishedAt = QDateTime::currentDateTime();
    r.diagnostics = diagnostics(count);
    return r;
}

} // namespace

// Adds nothing to its base; the tests that use the whole view are grouped under this name.
class ProjectOverviewViewTest : public OverviewProjectTest {};

// No setValue is called here, so this pins down what a freshly built view shows before its host
// has supplied a snapshot.
TEST_F(ProjectOverviewViewTest, WhileLoadingEverySectionStands)
{
    QuelboProjectOverviewView view;
    EXPECT_EQ(view.sizeHint(), QSize(620, 520));

    EXPECT_EQ(view.header()->titleLabel()->text(), "Project Overview");
    EXPECT_EQ(view.header()->nameLabel()->toolTip(), "Loading");
    EXPECT_FALSE(view.header()->isBusy());

    // The six sections in their order inside the scroll view.
    QStringList titles;
    QLayout *sections = view.scrollView()->widget()->layout();
    // Layout items that are not widgets return null from widget(), and qobject_cast turns null or
    // another widget type into null, so spacers and the like are skipped and the titles keep
    // layout order.
    for (int i = 0; i < sections->count(); ++i)
        if (auto *section = qobject_cast<QuelboProjectOverviewSection *>(sections->itemAt(i)->widget()))
            titles << section->titleLabel()->text();
    EXPECT_EQ(titles, (QStringList{"Project", "Project Health", "Interpreter", "Run Configuration", "Project Tasks", "Problems"}));

    // The expected list sits in its own parentheses because the preprocessor would otherwise split
    // the braces at their commas into extra macro arguments.
    EXPECT_EQ(view.problemsSection()->rows()->rows(),
              (QList<QuelboProjectOverviewRow>{{"Diagnostics", "Run Analyze to populate project problems.", QuelboSettingsTone::primary,
                                                std::nullopt}}));
    EXPECT_EQ(view.footer()->shownItems(), (QList<Item>{Item::openProject, Item::refresh, Item::settings}));
    EXPECT_FALSE(view.runSection()->runButton()->isEnabled());
    // The view has not been shown, so isVisible() would be false for every child; isHidden() tells
    // whether this button itself was hidden.
    EXPECT_TRUE(view.runSection()->stopButton()->isHidden());
    for (const QuelboProjectTask task : {QuelboProjectTask::compile, QuelboProjectTask::analyze})
        EXPECT_FALSE(view.taskSection()->taskButton(task)->isEnabled());
}

// Goes through three values on one view: one that fills the footer, one that enables running and
// tasks, and one with work in progress for the stop buttons.
TEST_F(ProjectOverviewViewTest, EveryButtonCallsItsOwnAction)
{
    const QString root = requirementsProject();
    auto s = snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::present);
    // Every footer action at once, which no single real state offers.
    s.canCreateVirtualEnvironment = true;
    s.canInstallProjectDependencies = true;
    // Without the helper the footer has its helper download button. The copy below is taken after
    // the two flags above are set, so it keeps them and differs in having the helper and three
    // diagnostics.
    s.helperAvailable = false;
    auto withHelper = s;
    withHelper.helperAvailable = true;
    withHelper.lastTaskResult = analyzeRecord(3);

    QStringList log;
    QuelboProjectOverviewView view;
    // A click without a position lands in the middle of its widget, so the view is given a size
    // and shown first to let the layout place the buttons.
    view.resize(900, 700);
    view.show();
    view.setValue(loggingValue(s, {}, log));
    // An ASSERT, because the loop below asks for the button of each of these seven items and has
    // no use if one is not shown.
    ASSERT_EQ(view.footer()->shownItems(),
              (QList<Item>{Item::openProject, Item::refresh, Item::getHelper, Item::revealVirtualEnvironment, Item::createVirtualEnvironment,
                           Item::installDependencies, Item::settings}));
    const std::pair<Item, QString> footer[] = {
        {Item::openProject, "open"},  {Item::refresh, "refresh"}, {Item::getHelper, "helper"},       {Item::revealVirtualEnvironment, "reveal"},
        {Item::createVirtualEnvironment, "create"}, {Item::installDependencies, "install"}, {Item::settings, "settings"},
    };
    for (const auto &[item, action] : footer) {
        // Starting from an empty log makes the comparison exact: a button that fires twice, or
        // sets off a second action, fails as surely as one that does nothing.
        log.clear();
        QTest::mouseClick(view.footer()->button(item), Qt::LeftButton);
        EXPECT_EQ(log, QStringList{action}) << action.toStdString();
    }

    view.setValue(loggingValue(withHelper, {}, log));
    log.clear();
    // The tooltip goes into the failure message because a disabled run button gives its reason
    // there.
    ASSERT_TRUE(view.runSection()->runButton()->isEnabled()) << view.runSection()->runButton()->toolTip().toStdString();
    QTest::mouseClick(view.runSection()->runButton(), Qt::LeftButton);
    ASSERT_TRUE(view.taskSection()->taskButton(QuelboProjectTask::compile)->isEnabled());
    QTest::mouseClick(view.taskSection()->taskButton(QuelboProjectTask::compile), Qt::LeftButton);
    // analyzeRecord(3) yields d0, d1 and d2, so the middle row must report d1. The log is not
    // cleared between these three presses, so their order is checked too.
    const auto rows = view.problemsSection()->diagnosticRows();
    ASSERT_EQ(rows.size(), 3);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{"run", "task compile", "diagnostic d1"}));

    Activity running;
    running.isRunningRunConfiguration = true;
    // The running task is `test`, yet the button pressed below is `compile`: one running task has
    // to block the others as well.
    running.runningProjectTask = QuelboProjectTask::test;
    view.setValue(loggingValue(withHelper, running, log));
    log.clear();
    QTest::mouseClick(view.runSection()->stopButton(), Qt::LeftButton);
    QTest::mouseClick(view.taskSection()->stopButton(), Qt::LeftButton);
    // Disabled buttons take no presses.
    QTest::mouseClick(view.runSection()->runButton(), Qt::LeftButton);
    QTest::mouseClick(view.taskSection()->taskButton(QuelboProjectTask::compile), Qt::LeftButton);
    // Four clicks leave two entries, since the two on disabled buttons add nothing.
    EXPECT_EQ(log, (QStringList{"stop run", "stop task"}));
}

// The host answers a press at once with a new value, from inside the
// action: the action being run must survive being replaced.
TEST_F(ProjectOverviewViewTest, HostAnsweringFromInsideAnActionShowsTheNewState)
{
    // Tell when the running action's captures are destroyed; statics, so
    // that nothing is reached through a closure that may be gone.
    static bool capturesGone = false;
    // Starts as true so that the test also fails if the action is never run; the action has to
    // store false itself.
    static bool goneInsideTheAction = true;
    // Held through a shared_ptr, so copies of the closure share one object and the flag is set
    // when the last copy goes, not when a temporary one does.
    struct Captures {
        ~Captures() { capturesGone = true; }
    };
    // Statics keep their values if the test is repeated within one process, so both are set again
    // here.
    capturesGone = false;
    goneInsideTheAction = true;

    const auto s = snapshotOf(requirementsProject(), Mode::embedded, Helper::off);
    QuelboProjectOverviewView view;
    QStringList log;
    {
        QuelboProjectOverviewValue value = loggingValue(s, {}, log);
        // Replaces the logging callback for "run". The snapshot is captured by value, and the flag
        // is read after setValue has returned, the moment at which a view holding just one copy of
        // the action would already have dropped it.
        value.onRunConfiguration = [&view, &log, s, captures = std::make_shared<Captures>()] {
            Activity running;
            running.isRunningRunConfiguration = true;
            view.setValue(loggingValue(s, running, log));
            goneInsideTheAction = capturesGone;
        };
        // From here on only the view holds the action.
        view.setValue(value);
    }
    ASSERT_TRUE(view.runSection()->runButton()->isEnabled());
    QTest::mouseClick(view.runSection()->runButton(), Qt::LeftButton);
    // The expected sequence is: the press starts the action, setValue installs the new callbacks,
    // the flag is still false, the action returns, and then the last copy of its captures is
    // released.
    EXPECT_FALSE(goneInsideTheAction) << "the action was destroyed while it ran";
    EXPECT_TRUE(capturesGone) << "the replaced action is let go once it has run";
    // The new value's "run" callback would have logged, so an empty list shows that the one press
    // was not passed on to it as well.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(view.runSection()->runButton()->text(), "Running");
    EXPECT_FALSE(view.runSection()->runButton()->isEnabled());
    EXPECT_FALSE(view.runSection()->stopButton()->isHidden());
    EXPECT_TRUE(view.header()->isBusy());

    // The next press reaches the new value's action.
    QTest::mouseClick(view.runSection()->stopButton(), Qt::LeftButton);
    EXPECT_EQ(log, QStringList{"stop run"});
}

// Stop flags alone leave the header idle, while a running task, a running configuration,
// environment creation and dependency installation each make it busy on their own.
TEST_F(ProjectOverviewViewTest, HeaderIsBusyOnlyWhileWorkRuns)
{
    struct Case {
        QString what;
        Activity activity;
        bool busy;
    };
    Activity stoppingRun;
    stoppingRun.isStoppingRunConfiguration = true;
    Activity stoppingTask;
    stoppingTask.isStoppingProjectTask = true;
    Activity task;
    task.runningProjectTask = QuelboProjectTask::ruff;
    Activity creating;
    creating.isCreatingVirtualEnvironment = true;
    Activity installing;
    installing.isInstallingProjectDependencies = true;
    Activity running;
    running.isRunningRunConfiguration = true;
    const Case cases[] = {
        {"idle", {}, false},          {"stopping a run only", stoppingRun, false}, {"stopping a task only", stoppingTask, false},
        {"a task runs", task, true},  {"creating .venv", creating, true},          {"installing", installing, true},
        {"running", running, true},
    };
    const auto s = snapshotOf(requirementsProject(), Mode::helperVirtualEnvironment, Helper::connected, Venv::missing);
    QuelboProjectOverviewView view;
    for (const Case &c : cases) {
        QStringList log;
        view.setValue(loggingValue(s, c.activity, log));
        EXPECT_EQ(view.header()->isBusy(), c.busy) << c.what.toStdString();
    }
    // The creation flag reaches the footer and the run and task sections.
    QStringList log;
    // The loop ended with a running configuration. This value replaces that state, so the refusals
    // checked below come from the creation flag alone.
    view.setValue(loggingValue(s, creating, log));
    EXPECT_EQ(view.footer()->button(Item::createVirtualEnvironment)->text(), "Creating...");
    EXPECT_FALSE(view.footer()->button(Item::createVirtualEnvironment)->isEnabled());
    EXPECT_EQ(view.runSection()->runButton()->toolTip(), "Wait for project .venv creation before running the configuration.");
    // Said beside the disabled buttons, not only in their tooltips.
    EXPECT_EQ(view.runSection()->refusalText(), "Wait for project .venv creation before running the configuration.");
    EXPECT_FALSE(view.taskSection()->taskButton(QuelboProjectTask::compile)->isEnabled());
    EXPECT_EQ(view.taskSection()->refusalText(), "Wait for project .venv creation before running project tasks.");
    EXPECT_EQ(view.header()->nameLabel()->toolTip(), s.projectName);
}

TEST_F(ProjectOverviewViewTest, ProblemRowsFollowEachNewValue)
{
    auto s = snapshotOf(requirementsProject(), Mode::embedded, Helper::off);
    QStringList log;
    QuelboProjectOverviewView view;
    view.resize(640, 600);
    view.show();
    s.lastTaskResult = analyzeRecord(13);
    view.setValue(loggingValue(s, {}, log));
    auto *problems = view.problemsSection();
    // Twelve rows are shown for 13 diagnostics, and the remaining 13 - 12 = 1 is counted in the
    // text row.
    ASSERT_EQ(problems->diagnosticRows().size(), 12);
    // value(0) returns a default row when the list is empty, so a missing summary shows up as a
    // failed comparison instead of an out-of-range access.
    EXPECT_EQ(problems->rows()->rows().value(0).value, "1 additional diagnostics");
    // This pointer is used again after the next setValue, so a row that is no longer needed must
    // be hidden and kept, not deleted at once.
    QuelboProjectDiagnosticRow *first = problems->diagnosticRows().first();
    EXPECT_EQ(first->toolTip(), "Open src/a.py:1:5\nProblem 0");
    EXPECT_EQ(first->accessibleName(), "src/a.py:1:5 Problem 0");
    EXPECT_EQ(first->symbol(), "exclamationmark.triangle.fill");
    EXPECT_EQ(first->locationLabel()->width(), QuelboProjectDiagnosticRow::locationWidth);

    // A later test run replaces the list.
    s.lastTaskResult->task = QuelboProjectTask::test;
    // Just the task kind changed; the record still carries its 13 diagnostics. The section must
    // therefore go by the task and not by whether a list is present.
    view.setValue(loggingValue(s, {}, log));
    EXPECT_TRUE(problems->diagnosticRows().isEmpty());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(problems->rows()->rows().value(0).value, "Run Analyze to populate project problems.");

    // The rows come back with the new diagnostics, and a click hands over
    // the one shown now.
    s.lastTaskResult = analyzeRecord(2);
    // Renames d0 but leaves its position and text alone, so a reused row that kept its earlier
    // diagnostic would log "diagnostic d0" and be caught.
    s.lastTaskResult->diagnostics->first().id = "fresh";
    view.setValue(loggingValue(s, {}, log));
    ASSERT_EQ(problems->diagnosticRows().size(), 2);
    // Both diagnostics fit, so there is no text row left to show.
    EXPECT_FALSE(problems->rows()->isVisible());
    QTest::mouseClick(problems->diagnosticRows().first(), Qt::LeftButton);
    // The keyboard opens a row as well.
    QTest::keyClick(problems->diagnosticRows().last(), Qt::Key_Space);
    EXPECT_EQ(log, (QStringList{"diagnostic fresh", "diagnostic d1"}));
}

TEST_F(ProjectOverviewViewTest, ScrollPositionSurvivesANewValue)
{
    const auto s = snapshotOf(requirementsProject(), Mode::helperVirtualEnvironment, Helper::connected, Venv::present);
    QStringList log;
    QuelboProjectOverviewView view;
    view.resize(600, 440);
    view.show();
    view.setValue(loggingValue(s, {}, log));
    // Lets pending layout work finish, so that the scroll range read next belongs to the new
    // content.
    QApplication::processEvents();
    QScrollBar *bar = view.scrollView()->verticalScrollBar();
    // A scroll bar clamps its value to its maximum; with a shorter range the 300 set below would
    // not be kept, and the later comparison would fail for the wrong reason.
    ASSERT_GT(bar->maximum(), 300) << "the content is taller than the window";
    bar->setValue(300);
    Activity creating;
    creating.isCreatingVirtualEnvironment = true;
    // Changes texts and button states in several sections, which makes the content lay itself out
    // again while it is scrolled.
    view.setValue(loggingValue(s, creating, log));
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 300);
    // Header and footer stay in place around the scrolled content.
    EXPECT_EQ(view.header()->geometry().top(), 0);
    // QRect::bottom() is top + height - 1, so in a view 440 high the footer's last pixel row is
    // 439.
    EXPECT_EQ(view.footer()->geometry().bottom(), view.height() - 1);
}

TEST(ProjectOverviewBlocksTest, DetailRowCutsLongValuesInTheMiddle)
{
    QuelboProjectOverviewDetailRow row;
    row.resize(380, 60);
    row.show();
    // At 336 characters this cannot fit a row 380 pixels wide. The telling parts are at the two
    // ends, with the filler between them, so a cut at either end would be noticed.
    const QString value = "/home/user/projects/" + QString(300, QLatin1Char('m')) + "/src/app/main.py";
    row.setRow({"Script", value, QuelboSettingsTone::primary, std::nullopt});
    const QString shown = row.valueLabel()->text();
    EXPECT_TRUE(shown.startsWith("/home/user")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("main.py")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // Without help the whole value is the tooltip; with help, the help.
    EXPECT_EQ(row.valueLabel()->toolTip(), value);
    // The same row is used again, so the shortened text and the tooltip of the long value must
    // both give way to the new ones.
    row.setRow({"Script", "main.py", QuelboSettingsTone::green, QString("Detected entry point")});
    EXPECT_EQ(row.valueLabel()->text(), "main.py");
    EXPECT_EQ(row.valueLabel()->toolTip(), "Detected entry point");
    EXPECT_EQ(row.titleLabel()->width(), QuelboProjectOverviewDetailRow::titleWidth);
    EXPECT_EQ(row.valueLabel()->palette().color(QPalette::WindowText),
              quelboSettingsToneColor(QuelboSettingsTone::green, row.palette()));
    // "Script" fits its column, so the title has no tooltip; one appears below once the name has
    // to be cut.
    EXPECT_TRUE(row.titleLabel()->toolTip().isEmpty());
    // A variable's long name keeps its column and shows whole in its tooltip.
    const QString name = "QUELBO_VERY_LONG_ENVIRONMENT_VARIABLE_NAME";
    row.setRow({name, "1", QuelboSettingsTone::primary, std::nullopt});
    EXPECT_TRUE(row.titleLabel()->text().startsWith("QUELBO_"));
    EXPECT_NE(row.titleLabel()->text(), name);
    EXPECT_EQ(row.titleLabel()->toolTip(), name);
}

TEST(ProjectOverviewBlocksTest, OutputBlockKeepsEightLinesAroundTheMiddle)
{
    QStringList lines;
    for (int i = 1; i <= 20; ++i)
        lines << QString("line %1").arg(i);
    const QString output = lines.join('\n') + '\n';
    QuelboProjectTaskOutputBlock block;
    block.resize(400, 200);
    block.show();
    block.setOutput({"stdout", output});
    // The limit of eight includes the ellipsis line: four lines from the start, the mark, and
    // three from the end. Of 20 lines, 5 to 17 are left out.
    EXPECT_EQ(block.outputLabel()->text(), "line 1\nline 2\nline 3\nline 4\n…\nline 18\nline 19\nline 20");
    EXPECT_EQ(block.outputLabel()->toolTip(), output);
    EXPECT_EQ(block.titleLabel()->text(), "stdout");

    // Short output stays as it is; a line too wide loses its middle.
    const QFontMetrics metrics(block.outputLabel()->font());
    EXPECT_EQ(QuelboProjectTaskOutputBlock::fittedOutput("a\nb", metrics, 400, 8), "a\nb");
    const QString wide = "start-" + QString(200, QLatin1Char('w')) + "-end";
    // One line is well within the limit of eight, so here the width of 200 pixels alone forces the
    // cut, and the result is measured with the same font metrics that were used to fit it.
    const QString fitted = QuelboProjectTaskOutputBlock::fittedOutput(wide, metrics, 200, 8);
    EXPECT_TRUE(fitted.startsWith("start-") && fitted.endsWith("-end")) << fitted.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(fitted), 200);
}
