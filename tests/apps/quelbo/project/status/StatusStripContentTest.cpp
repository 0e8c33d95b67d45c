/*
 * Tests the decisions behind the status strip as plain values, without creating a widget. A
 * snapshot, which may be absent while loading, goes together with the activity flags and toolchain
 * answers into functions that return labels, buttons, menu entries and tooltips. Most snapshots
 * are copies of the shared ready project with a few facts changed, so a row's result can be traced
 * to those facts. The layout test works on bare widths and needs no snapshot.
 */
#include "StatusStripFixtures.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"

#include <gtest/gtest.h>

// What the status strip shows, decided from a snapshot and the activity
// values, and which of its label rows fits a width.

namespace {

using Color = QuelboProjectStatusColor;
using Kind = QuelboProjectOverviewAction::Kind;
using Task = QuelboProjectTask;
using Layout = QuelboProjectStatusInfoLayout;

using StatusStripFixtures::readyProject;
using StatusStripFixtures::toolchain;

// Folds title and enabled state into one string, so a single list comparison checks the entries,
// their order and their state. A disabled entry reads "Create .venv (disabled)".
QStringList titles(const QList<QuelboProjectStatusMenuEntry> &entries)
{
    QStringList list;
    for (const auto &e : entries)
        list << e.title + (e.enabled ? "" : " (disabled)");
    return list;
}

} // namespace

TEST(StatusStripContentTest, LoadingLabelsBeforeTheFirstSnapshot)
{
    // The toolchain is complete here, yet the labels still say loading: without a snapshot there
    // is no project to describe.
    const auto labels = QuelboProjectStatusInfoLabels::make(std::nullopt, toolchain(true));
    // The order must match the list of values below, since the two are compared index by index.
    const QuelboProjectStatusLabelContent all[] = {labels.project, labels.health, labels.interpreter,
                                                   labels.languageServer, labels.packages, labels.run};
    const QStringList values = {"Project: Loading", "Health: Loading", "Interpreter: Loading", "LSP: Loading",
                                "Packages: Loading", "Run: Loading"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(all[i].value, values[i]);
        EXPECT_EQ(all[i].color, Color::secondary) << values[i].toStdString();
    }
    // The interpreter label has no tooltip while loading, unlike the health label, which explains
    // the wait.
    EXPECT_TRUE(labels.interpreter.help.isEmpty());
    EXPECT_EQ(labels.health.help, "Loading project health.");
}

TEST(StatusStripContentTest, LabelColoursFollowTheSnapshot)
{
    struct Case {
        QuelboProjectAccessStatus access;
        QuelboProjectHealthSeverity health;
        // No value means the dependencies are unknown, which gives a neutral label rather than a
        // warning.
        std::optional<QuelboDependencyStatus> dependencies;
        Color projectColor;
        Color healthColor;
        Color packagesColor;
        QString healthValue;
    };
    using A = QuelboProjectAccessStatus;
    using H = QuelboProjectHealthSeverity;
    // The values 2, 2 and an empty list give a green packages label; 2, 1 and a list holding rich
    // give an orange one.
    const QuelboDependencyStatus complete{2, 2, {}};
    const QuelboDependencyStatus missing{2, 1, {"rich"}};
    // Each colour has its own source: access for the project, severity for health, dependencies
    // for packages. The rows mix them, so a saved path with an error yields an orange project
    // label beside a red health label.
    const Case cases[] = {
        {A::active, H::ok, complete, Color::green, Color::green, Color::green, "Health: Ready"},
        {A::bookmark, H::warning, missing, Color::green, Color::orange, Color::orange, "Health: 1 warning"},
        {A::savedPath, H::error, std::nullopt, Color::orange, Color::red, Color::secondary, "Health: 1 setup issue"},
        {A::bookmarkMissing, H::ok, std::nullopt, Color::orange, Color::green, Color::secondary, "Health: Ready"},
        {A::none, H::ok, std::nullopt, Color::secondary, Color::green, Color::secondary, "Health: Ready"},
    };
    for (const Case &c : cases) {
        // The access value differs in every row, so its number is enough to identify a failing
        // one.
        SCOPED_TRACE(int(c.access));
        QuelboProjectSnapshot s = readyProject();
        s.projectAccessStatus = c.access;
        s.dependencyStatus = c.dependencies;
        // Rows with good health keep the snapshot's default. The others get exactly one issue,
        // which is why the expected texts say "1 warning" and "1 setup issue".
        if (c.health != H::ok)
            s.health = {c.health, {{"x", "Something to look at.", c.health}}};
        const auto labels = QuelboProjectStatusInfoLabels::make(s, toolchain(true));
        EXPECT_EQ(labels.project.color, c.projectColor);
        EXPECT_EQ(labels.health.color, c.healthColor);
        EXPECT_EQ(labels.health.value, c.healthValue);
        EXPECT_EQ(labels.packages.color, c.packagesColor);
        // The run label stays neutral in every row, whatever the access, health and packages say.
        EXPECT_EQ(labels.run.color, Color::secondary);
        // The project label tells the whole summary, on several lines.
        EXPECT_TRUE(labels.project.help.contains('\n'));
        EXPECT_TRUE(labels.project.help.contains("demo"));
    }
}

TEST(StatusStripContentTest, InfoLayoutGivesUpLabelsAsTheStripNarrows)
{
    namespace L = QuelboProjectStatusStripLayout;
    // Five labels of 100 at 12 apart; three of 90 at 10 apart.
    const int full = L::rowWidth({100, 100, 100, 100, 100}, L::fullSpacing);
    const int compact = L::rowWidth({90, 90, 90}, L::compactSpacing);
    // Gaps lie only between labels: 5 × 100 + 4 × 12 = 548, and for the compact row 3 × 90 + 2 ×
    // 10 = 290.
    EXPECT_EQ(full, 548);
    EXPECT_EQ(compact, 290);
    const int actions = 200;
    struct Case {
        int stripWidth;
        Layout layout;
    };
    // Overhead around the info section: 2 × 10 padding, the actions, a 6
    // point spacer and the 10 point spacing on either side of it.
    const int overhead = 20 + actions + 6 + 20;
    // The overhead is 20 + 200 + 6 + 20 = 246. A strip of 794 therefore just holds the full row
    // and 793 drops to compact; 536 still holds the compact row and 535 leaves health alone. An
    // exact fit counts as fitting.
    const Case cases[] = {
        {overhead + full + 100, Layout::full},
        {overhead + full, Layout::full},
        {overhead + full - 1, Layout::compact},
        {overhead + compact, Layout::compact},
        {overhead + compact - 1, Layout::healthOnly},
        {100, Layout::healthOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stripWidth);
        EXPECT_EQ(L::chooseInfoLayout(full, compact, L::infoWidthOffered(c.stripWidth, actions)), c.layout);
    }
    // The actions alone need more than 50, so the remainder would be negative. It is held at zero,
    // which keeps a negative width out of the layout.
    EXPECT_EQ(L::infoWidthOffered(50, actions), 0);
}

TEST(StatusStripContentTest, ActionSectionItemsAndMoreActions)
{
    struct Case {
        const char *name;
        std::optional<QuelboProjectSnapshot> snapshot;
        QuelboProjectStatusActivity activity;
        bool busy;
        bool stopRun;
        bool stopTask;
        // Expected titles in menu order, as titles() writes them.
        QStringList moreActions;
    };
    QuelboProjectStatusActivity nothing;
    QuelboProjectStatusActivity taskRunning;
    taskRunning.runningProjectTask = Task::test;
    // A stop flag without a running configuration. It must bring up neither the busy indicator nor
    // a stop button.
    QuelboProjectStatusActivity stopRequestedOnly;
    stopRequestedOnly.isStoppingRunConfiguration = true;
    QuelboProjectStatusActivity both;
    both.isRunningRunConfiguration = true;
    both.runningProjectTask = Task::ruff;
    QuelboProjectStatusActivity creating;
    creating.isCreatingVirtualEnvironment = true;
    QuelboProjectStatusActivity installing;
    installing.isInstallingProjectDependencies = true;

    // The project is still ready apart from its .venv, so both setup entries are offered and can
    // be disabled one at a time.
    QuelboProjectSnapshot noVenv = readyProject();
    noVenv.virtualEnvironmentExists = false;
    noVenv.canCreateVirtualEnvironment = true;
    noVenv.canInstallProjectDependencies = true;
    noVenv.dependencyInstallDisplayName = "requirements.txt";
    // A missing folder outranks the interpreter: custom mode would lead to "Get Helper" in an open
    // project, but here the one entry is "Open Project".
    QuelboProjectSnapshot noFolder;
    noFolder.projectName = "No Project";
    noFolder.interpreterMode = QuelboInterpreterMode::custom;
    QuelboProjectSnapshot customWithoutHelper = readyProject();
    customWithoutHelper.interpreterMode = QuelboInterpreterMode::custom;
    customWithoutHelper.helperAvailable = false;
    customWithoutHelper.virtualEnvironmentExists = false;
    // Differs from the custom snapshot by its mode alone. That is enough to drop "Get Helper",
    // since the embedded runtime works without the Helper.
    QuelboProjectSnapshot embeddedWithoutHelper = customWithoutHelper;
    embeddedWithoutHelper.interpreterMode = QuelboInterpreterMode::embedded;
    // Set to its .venv, in the embedded runtime while the Helper is away.
    QuelboProjectSnapshot venvWithoutHelper = embeddedWithoutHelper;
    // The configured mode counts here, not the one in use, so the Helper is offered although the
    // embedded runtime is active.
    venvWithoutHelper.configuredInterpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;

    // The busy indicator follows the activity even with no snapshot. The stop button for a task
    // also needs the Helper: "run and task" shows it, "task without Helper" does not. Creating the
    // .venv and installing dependencies each disable just their own entry.
    const Case cases[] = {
        {"loading", std::nullopt, nothing, false, false, false, {}},
        {"task without snapshot", std::nullopt, taskRunning, true, false, false, {}},
        {"stop requested, nothing running", readyProject(), stopRequestedOnly, false, false, false, {".venv"}},
        {"run and task", readyProject(), both, true, true, true, {".venv"}},
        {"task without Helper", embeddedWithoutHelper, taskRunning, true, false, false, {}},
        {"venv missing", noVenv, nothing, false, false, false, {"Install Dependencies", "Create .venv"}},
        {"creating", noVenv, creating, true, false, false, {"Install Dependencies", "Create .venv (disabled)"}},
        {"installing", noVenv, installing, true, false, false, {"Install Dependencies (disabled)", "Create .venv"}},
        {"no folder", noFolder, nothing, false, false, false, {"Open Project"}},
        {"custom without Helper", customWithoutHelper, nothing, false, false, false, {"Get Helper"}},
        {"embedded without Helper", embeddedWithoutHelper, nothing, false, false, false, {}},
        {".venv project without Helper", venvWithoutHelper, nothing, false, false, false, {"Get Helper"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = QuelboProjectStatusActionContent::make(c.snapshot, c.activity);
        EXPECT_EQ(content.showsBusyIndicator, c.busy);
        EXPECT_EQ(content.showsStopRun, c.stopRun);
        EXPECT_EQ(content.showsStopTask, c.stopTask);
        EXPECT_EQ(titles(content.moreActions), c.moreActions);
    }
}

TEST(StatusStripContentTest, StopButtonsWhileStopping)
{
    QuelboProjectStatusActivity activity;
    activity.isRunningRunConfiguration = true;
    activity.isStoppingRunConfiguration = true;
    activity.runningProjectTask = Task::test;
    activity.isStoppingProjectTask = true;
    // Both stop flags are set on top of running work, so the buttons stay in place but are
    // disabled, and their help says what is going on. Hiding them would make the stop request look
    // finished.
    const auto content = QuelboProjectStatusActionContent::make(readyProject(), activity);
    EXPECT_TRUE(content.showsBusyIndicator);
    EXPECT_TRUE(content.showsStopRun);
    EXPECT_FALSE(content.stopRunEnabled);
    EXPECT_EQ(content.stopRunHelp, "Stopping run configuration");
    EXPECT_FALSE(content.stopTaskEnabled);
    EXPECT_EQ(content.stopTaskHelp, "Stopping project task");
}

TEST(StatusStripContentTest, TaskMenuEntriesAndTooltip)
{
    namespace M = QuelboProjectStatusTaskMenu;
    // The order matters: it is the order of the menu, and the first task is the one the tooltip
    // speaks of when nothing can start.
    EXPECT_EQ(M::offeredTasks(), (QList<Task>{Task::compile, Task::test, Task::ruff, Task::mypy, Task::analyze}));

    // The tools have not been inspected, so in the .venv compiling is the one task that can start.
    QuelboProjectSnapshot uninspected = readyProject();
    QuelboProjectSnapshot ruffOnly = readyProject();
    ruffOnly.projectToolStatus.toolsInspected = true;
    ruffOnly.projectToolStatus.ruffAvailable = true;
    QuelboProjectSnapshot noFolder = readyProject();
    noFolder.projectPath.reset();
    QuelboProjectSnapshot customWithoutHelper = readyProject();
    customWithoutHelper.interpreterMode = QuelboInterpreterMode::custom;
    customWithoutHelper.helperAvailable = false;
    QuelboProjectSnapshot embeddedWithoutHelper = customWithoutHelper;
    embeddedWithoutHelper.interpreterMode = QuelboInterpreterMode::embedded;
    QuelboProjectStatusActivity nothing;
    QuelboProjectStatusActivity testing;
    testing.runningProjectTask = Task::test;
    QuelboProjectStatusActivity stoppingTest = testing;
    stoppingTest.isStoppingProjectTask = true;

    struct Case {
        const char *name;
        std::optional<QuelboProjectSnapshot> snapshot;
        QuelboProjectStatusActivity activity;
        // Passed to toolchain(), which gives the same answer for every capability, not just for
        // compiling.
        bool compiles;
        QList<Task> enabled;
        QString help;
    };
    // When no task can start, the tooltip gives the reason for compiling, the first one offered.
    // "No bundled compile." is the fixture's sentence built around that capability's name. The
    // last row offers all five tasks without any inspection, because the embedded runtime relies
    // on the bundled toolchain.
    const Case cases[] = {
        {"loading", std::nullopt, nothing, true, {}, "Loading project task status."},
        {"tools not inspected", uninspected, nothing, true, {Task::compile}, "Project Tasks"},
        {"only Ruff installed", ruffOnly, nothing, true, {Task::compile, Task::ruff}, "Project Tasks"},
        {"test running", ruffOnly, testing, true, {}, "Run Tests is running"},
        {"test stopping", ruffOnly, stoppingTest, true, {}, "Run Tests is stopping"},
        {"no folder", noFolder, nothing, true, {}, "Open a project folder to run Compile Project"},
        {"custom without Helper", customWithoutHelper, nothing, true, {}, "Start Quelbo Helper to use the selected custom interpreter."},
        {"no bundled compiler", embeddedWithoutHelper, nothing, false, {}, "No bundled compile."},
        {"bundled tools", embeddedWithoutHelper, nothing, true, M::offeredTasks(), "Project Tasks"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Task> enabled;
        // Walking the offered tasks in order keeps the collected list in menu order, so the
        // comparison checks order as well.
        for (Task t : M::offeredTasks())
            if (M::canRun(c.snapshot, c.activity, t, toolchain(c.compiles)))
                enabled << t;
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(M::menuHelp(c.snapshot, c.activity, toolchain(c.compiles)), c.help);
    }
}
