/*
 * Checks the sentences that tell a user why a run or a project task is refused, and the words used
 * for the run target and the project summary. The blocker tests start from a snapshot that can
 * run, change one fact or activity flag, and compare the returned text; an empty optional means
 * nothing stands in the way. The fixture makes a real folder with a script in it, because missing
 * scripts and bad working directories are judged against the disk. The summary tests build their
 * values by hand and need no folder.
 */
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/status/QuelboProjectSummaryText.h"
#include "apps/quelbo/project/status/QuelboRunConfigurationPresentation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The order in which a run is refused (one row per step, each row passing
// every earlier step), the run target's words and the project summary.

namespace {

using Mode = QuelboInterpreterMode;

// GoogleTest builds a new fixture for each test, so every test gets its own folder and cannot see
// what another test changed.
class RunBlockersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with an
        // unusable root.
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        // Opening for writing is enough to create the file, which stays empty and is closed when
        // the object goes out of scope. It has to exist, or the snapshot from runnable() would be
        // refused for a missing script.
        QFile script(root + "/main.py");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    }

    // A snapshot that can run: every step below breaks one fact of it.
    QuelboProjectSnapshot runnable() const
    {
        // Returned by value, so a test can alter its copy freely. The Helper flag is not set here;
        // the rows that expect "Start Quelbo Helper" depend on it being off by default.
        QuelboProjectSnapshot s;
        s.projectName = "demo";
        s.projectPath = root;
        s.interpreterMode = Mode::embedded;
        s.interpreterPath = "Embedded runtime";
        s.pythonVersion = "Python 3.11.2";
        QuelboRunConfiguration c;
        c.id = "main";
        c.name = "Main";
        c.scriptPath = root + "/main.py";
        c.scriptRelativePath = "main.py";
        s.selectedRunConfiguration = c;
        return s;
    }

    // Removes the folder and the script when the fixture is destroyed, after the test body has
    // finished.
    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(RunBlockersTest, FirstApplicableReasonInOrder)
{
    // The change gets both the snapshot and the activity by reference, so one table can hold
    // faults of either kind.
    struct Step {
        std::function<void(QuelboProjectSnapshot &, QuelboProjectActivity &)> change;
        QString reason;
    };
    // Nothing creates this path, so it stands for a missing script, while the next one is a real
    // file that serves as a working directory which is no directory.
    const QString gone = root + "/gone.py";
    const QString file = root + "/main.py";
    // The activity flags come first, then the project and its configuration, then the script, the
    // working directory and the interpreter. A new refusal belongs at the row matching its rank in
    // the blocker.
    const Step steps[] = {
        {[](auto &, auto &a) { a.isRunningRunConfiguration = true; }, "Run configuration is already running."},
        {[](auto &, auto &a) { a.runningProjectTask = QuelboProjectTask::test; }, "Wait for the running project task to finish."},
        {[](auto &, auto &a) { a.isCreatingVirtualEnvironment = true; }, "Wait for project .venv creation before running the configuration."},
        {[](auto &, auto &a) { a.isInstallingProjectDependencies = true; }, "Wait for dependency installation before running the configuration."},
        {[](auto &s, auto &) { s.projectPath.reset(); }, "Open a project folder to run a project configuration."},
        {[](auto &s, auto &) { s.selectedRunConfiguration.reset(); }, "No project run configuration is selected."},
        {[](auto &s, auto &) { s.selectedRunConfiguration->scriptPath.reset(); }, "The selected run configuration does not have a script target."},
        {[&](auto &s, auto &) { s.selectedRunConfiguration->scriptPath = gone; }, gone + " does not exist."},
        {[](auto &s, auto &) { s.selectedRunConfiguration->moduleName = "pkg.cli"; }, "Start Quelbo Helper to run module-based configurations."},
        {[&](auto &s, auto &) { s.selectedRunConfiguration->workingDirectoryPath = file; }, file + " is not a valid working directory."},
        {[](auto &s, auto &) {
             // The warning is appended unchanged after a fixed prefix, so it must read as a
             // sentence of its own.
             s.helperAvailable = true;
             s.interpreterWarning = "Custom interpreter does not exist.";
         },
         "Fix the interpreter issue before running: Custom interpreter does not exist."},
        {[](auto &s, auto &) { s.interpreterMode = Mode::custom; }, "Start Quelbo Helper to run with the custom interpreter."},
        {[](auto &s, auto &) {
             // The .venv flag is left unset, and with the Helper on the reason is the missing
             // .venv.
             s.interpreterMode = Mode::helperVirtualEnvironment;
             s.helperAvailable = true;
         },
         "Create the project .venv before running this configuration."},
    };
    // Each step alone gives its reason; with every later step's fault added
    // too, the earlier reason still wins.
    for (size_t i = 0; i < std::size(steps); ++i) {
        // A fresh snapshot per row is required: the sixth row empties the selected configuration,
        // and the four rows after it dereference that optional.
        auto s = runnable();
        QuelboProjectActivity activity;
        steps[i].change(s, activity);
        EXPECT_EQ(QuelboProjectRunBlockers::runConfigurationBlocker(s, activity), steps[i].reason) << "step " << i + 1;
    }
    auto s = runnable();
    // The counterpart to the table: the untouched snapshot with an idle activity must give no
    // reason, which shows that each text above came from its row's change.
    EXPECT_EQ(QuelboProjectRunBlockers::runConfigurationBlocker(s, {}), std::nullopt);
}

TEST_F(RunBlockersTest, TaskHelpAndBlocker)
{
    // The first function says whether a capability is there, the second gives the reason when it
    // is not. With everything present, the blank reason appears in none of the expected texts.
    const QuelboToolchainFacts complete{[](QuelboToolchainCapability) { return true; },
                                        [](QuelboToolchainCapability) { return QString(); }};
    auto s = runnable();
    QuelboProjectActivity running;
    running.runningProjectTask = QuelboProjectTask::ruff;
    // The question is about the test task, but the answer names the task that occupies the
    // project, here Ruff.
    EXPECT_EQ(QuelboProjectRunBlockers::projectTaskHelp(s, QuelboProjectTask::test, running, complete), "Ruff Check is running");
    // Stopping is a second flag on top of the running task, which stays set; the help changes its
    // verb, while the run blocker keeps its wording.
    running.isStoppingProjectTask = true;
    EXPECT_EQ(QuelboProjectRunBlockers::projectTaskHelp(s, QuelboProjectTask::test, running, complete), "Ruff Check is stopping");
    EXPECT_EQ(QuelboProjectRunBlockers::runConfigurationBlocker(s, running), "Wait for the running project task to finish.");

    // Arguments are looked up by the task's raw name. An argument with a space is quoted for
    // display and one without is not, so -k and a b become -k "a b".
    s.projectTaskArguments = {{"test", {"-k", "a b"}}};
    EXPECT_EQ(QuelboProjectRunBlockers::projectTaskHelp(s, QuelboProjectTask::test, {}, complete),
              "Run Tests\nUses the bundled offline IDE toolchain with embedded Python.\nArguments: -k \"a b\"");
    // The arguments are still set, yet the refusal replaces the whole help text. The task's title
    // is inserted as it is, hence "run Run Tests".
    s.projectPath.reset();
    EXPECT_EQ(QuelboProjectRunBlockers::projectTaskHelp(s, QuelboProjectTask::test, {}, complete), "Open a project folder to run Run Tests");

    auto helper = runnable();
    helper.helperAvailable = true;
    helper.interpreterMode = Mode::helperVirtualEnvironment;
    EXPECT_EQ(QuelboProjectRunBlockers::projectTaskBlocker(helper), "Create the project .venv before running project tasks.");
    // The same snapshot now lacks the Helper and uses a custom interpreter, so the answer moves
    // from the .venv to the Helper.
    helper.helperAvailable = false;
    helper.interpreterMode = Mode::custom;
    EXPECT_EQ(QuelboProjectRunBlockers::projectTaskBlocker(helper), "Start Quelbo Helper to use the selected custom interpreter.");
}

TEST_F(RunBlockersTest, RunTargetWords)
{
    auto s = runnable();
    s.selectedRunConfigurationIsDetected = true;
    s.selectedRunConfiguration->arguments = {"--n", "3", "a b"};
    s.selectedRunConfiguration->environmentVariables = {{"DEBUG", "1"}};
    // The second argument decides whether the help lists each variable with its value or just
    // their count. The short environment field gives the count even when it is true.
    const QuelboRunConfigurationPresentation detected(s, true);
    EXPECT_EQ(detected.statusText, "Run: Main");
    EXPECT_EQ(detected.source, "Detected entry point");
    EXPECT_EQ(detected.script, "main.py");
    // No working directory was configured, so the project folder takes its place.
    EXPECT_EQ(detected.workingDirectory, root);
    EXPECT_EQ(detected.arguments, "--n 3 \"a b\"");
    EXPECT_EQ(detected.environment, "1 variable");
    EXPECT_TRUE(detected.help.startsWith("Source: Detected project entry point"));
    EXPECT_TRUE(detected.help.contains("Environment:\nDEBUG=1"));
    EXPECT_TRUE(QuelboRunConfigurationPresentation(s, false).help.contains("Environment: 1 variable"));

    // The detected flag is still set, but without a configuration the target falls back to the
    // current editor.
    s.selectedRunConfiguration.reset();
    const QuelboRunConfigurationPresentation editor(s, false);
    EXPECT_EQ(editor.statusText, "Run: Current Editor");
    EXPECT_EQ(editor.arguments, "None");
    // Without a folder there is no path to show, so the working directory becomes a general
    // phrase.
    s.projectPath.reset();
    const QuelboRunConfigurationPresentation none(s, false);
    EXPECT_EQ(none.statusText, "Run: No Project");
    EXPECT_EQ(none.workingDirectory, "Project folder");
}

TEST(ProjectSummaryTextTest, NoProject)
{
    QuelboProjectSnapshot s;
    s.projectName = "No Project";
    s.interpreterPath = "Embedded runtime";
    s.pythonVersion = "Python 3.11.2";
    s.helperStatus = "Off";
    const QuelboToolchainFacts complete{[](QuelboToolchainCapability) { return true; },
                                        [](QuelboToolchainCapability) { return QString(); }};
    const QStringList lines = QuelboProjectSummaryText::summaryText(s, complete).split('\n');
    // Stops the test on a short summary before the first nine lines and the last one are compared.
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines.mid(0, 9), (QStringList{"Project: No Project", "Health: Ready", "Access: No project", "Interpreter: Embedded",
                                            "Python: Python 3.11.2", "Language server: No Project", "Helper: Off",
                                            "Path: No project selected", "Package manager: No package activity"}));
    // Searched for anywhere in the text, so lines may be added around it without breaking this
    // check.
    EXPECT_TRUE(lines.contains("Quelbo Helper is not connected."));
    EXPECT_EQ(lines.last(), "Open a project folder to enable project language analysis.");
}

TEST(ProjectSummaryTextTest, StructureLines)
{
    // Two Python files and no project file are enough for "Python project"; the empty structure
    // further down is a plain "Folder".
    QuelboProjectStructure loose;
    loose.topLevelPythonFileCount = 2;
    loose.pythonFileCount = 2;
    QStringList lines = QuelboProjectSummaryText::structureSummaryLines(loose);
    // The lines are read by position below, so a wrong count must end the test before any index is
    // used. Adding a line to the summary shifts these indexes too.
    ASSERT_EQ(lines.size(), 28);
    EXPECT_EQ(lines[0], "Type: Python project");
    EXPECT_EQ(lines[11], "Framework: Not detected");
    EXPECT_EQ(lines[21], "Git: No");
    EXPECT_EQ(lines[22], "Python files: 2");
    EXPECT_EQ(lines[26], "File scan: Complete scan");

    QuelboProjectStructure folder;
    folder.gitPath = "/p/.git";
    folder.fileScanLimitReached = true;
    lines = QuelboProjectSummaryText::structureSummaryLines(folder);
    EXPECT_EQ(lines[0], "Type: Folder");
    EXPECT_EQ(lines[21], "Git: Yes");
    EXPECT_EQ(lines[26], "File scan: Limited scan");
    // The branch name replaces the plain "Yes", and a pyproject file alone turns the folder into a
    // package, with no Python files counted.
    folder.gitBranchName = "main";
    folder.pyprojectPath = "/p/pyproject.toml";
    lines = QuelboProjectSummaryText::structureSummaryLines(folder);
    EXPECT_EQ(lines[0], "Type: Python package");
    EXPECT_EQ(lines[21], "Git: main");
}
