// Project tasks, pytest runs, coverage and the profiler, end to end through
// the real stand-in Helper.
#include "ExecutionFixture.h"
#include "libs/platform/QuelboProjectTrust.h"

#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Runs pytest, coverage, the profiler and project tasks through the tool controller with the
// Helper running, and checks what reaches the model. Starting a tool sets its running state and a
// provisional text before the call returns, so tests read those at once. They then spin the event
// loop until the running state clears, and only then read the results. Those waits have a long
// limit because real Python processes are started. Test runs and project tasks also leave a record
// in the project store's lastTaskResult.
class ToolRunControllerTest : public ExecutionTest {};

TEST_F(ToolRunControllerTest, PytestResultsAndRerunningTheFailedOnes)
{
    write("tests/test_sample.py", "def test_ok():\n    assert 1 == 1\n\n\ndef test_bad():\n    value = 2\n    assert value == 3\n");
    auto &tools = open(true).tools();
    tools.runAllTests();
    EXPECT_TRUE(model->results().testsRunning);
    EXPECT_EQ(model->results().testOutput, QStringLiteral("Discovering tests\u2026"));
    ASSERT_TRUE(spinUntil([&] { return !model->results().testsRunning; }, 120000));
    const auto &results = model->results().testResults;
    // The size is asserted before the entries are indexed, and the raw output is printed on
    // failure because it usually tells why pytest gave no results.
    ASSERT_EQ(results.size(), 2) << model->results().testOutput.toStdString();
    EXPECT_EQ(results[0].id, QStringLiteral("tests/test_sample.py::test_ok"));
    EXPECT_EQ(results[0].status, QStringLiteral("PASSED"));
    EXPECT_EQ(results[1].status, QStringLiteral("FAILED"));
    EXPECT_EQ(results[1].line, 7);
    // pytest exits with 1 when the tests ran and some of them failed.
    EXPECT_EQ(model->results().testExitCode, 1);
    ASSERT_TRUE(model->projectStore().project.lastTaskResult.has_value());
    EXPECT_EQ(model->projectStore().project.lastTaskResult->task, QuelboProjectTask::test);
    EXPECT_TRUE(tools.hasFailedTests());

    // Fixed, then only the failed one runs again: the results are that run's.
    write("tests/test_sample.py", "def test_ok():\n    assert 1 == 1\n\n\ndef test_bad():\n    value = 3\n    assert value == 3\n");
    tools.rerunFailedTests();
    EXPECT_EQ(model->results().testOutput, QStringLiteral("Running selected tests\u2026"));
    ASSERT_TRUE(spinUntil([&] { return !model->results().testsRunning; }, 120000));
    // The rerun's results replace the earlier two and are not merged into them, so test_ok is gone
    // from the list. This is also why hasFailedTests() turns false below.
    ASSERT_EQ(model->results().testResults.size(), 1);
    EXPECT_EQ(model->results().testResults[0].id, QStringLiteral("tests/test_sample.py::test_bad"));
    EXPECT_EQ(model->results().testResults[0].status, QStringLiteral("PASSED"));
    EXPECT_EQ(model->results().lastTestRunResults, model->results().testResults);
    EXPECT_FALSE(tools.hasFailedTests());
}

// The system's interpreter, whose pytest the Debian package provides.
const QString systemPython = QStringLiteral("/usr/bin/python3.11");

// What `pip install pytest` leaves in a virtual environment, done outside the
// window: the system's pytest and what it imports, with their metadata,
// placed into the environment's site-packages.
void installPytestOutsideTheWindow(const QString &venv)
{
    QString output;
    // Two dirname calls lead from pytest/__init__.py to the folder that holds the package, which
    // is where its dependencies and metadata lie too. A failed ASSERT leaves only this function;
    // the calling test continues with its next line.
    ASSERT_EQ(runProgram(systemPython,
                         {QStringLiteral("-c"), QStringLiteral("import os, pytest; print(os.path.dirname(os.path.dirname(pytest.__file__)))")},
                         {}, &output), 0) << output.toStdString();
    const QDir system(output.trimmed());
    // The version in this path has to match systemPython, which creates the environment.
    const QString sitePackages = venv + QStringLiteral("/lib/python3.11/site-packages");
    // A name must end there or go on with a hyphen or a dot. That takes in "pytest", "py.py" and
    // metadata folders such as "pluggy-….dist-info", but not "pytest_cov", where an underscore
    // follows.
    static const QRegularExpression pytestAndItsImports(QStringLiteral("^(pytest|_pytest|pluggy|iniconfig|packaging|attrs?|py)([-.].*)?$"));
    int linked = 0;
    for (const QString &entry : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // These are links, not copies. QFile::link does not overwrite an existing entry and
        // returns false, so only links really made are counted.
        if (pytestAndItsImports.match(entry).hasMatch())
            linked += QFile::link(system.filePath(entry), sitePackages + u'/' + entry) ? 1 : 0;
    }
    // Zero means that nothing matched or could be linked; without this check the test would fail
    // much later, as if the window had not found pytest.
    ASSERT_GT(linked, 0);
}

TEST_F(ToolRunControllerTest, PytestInstalledOutsideTheWindowIsFoundWhenTestsStart)
{
    write("tests/test_one.py", "def test_one():\n    assert True\n");
    // A virtual environment does not see the system's packages by default, so pytest is missing
    // from it even though the interpreter that creates it has pytest.
    ASSERT_EQ(runProgram(systemPython, {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--without-pip"), file(".venv")}), 0);
    // The user's own project: trusted to run its environment.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &execution = open(true);
    chooseInterpreter(QuelboInterpreterMode::helperVirtualEnvironment);
    auto refreshed = execution.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return refreshed.isFinished(); }));
    ASSERT_TRUE(spinUntil([&] { return model->helper().projectNeedSnapshot.has_value(); }));
    const auto pytestNeed = QuelboProjectNeed::tool(QStringLiteral("pytest"), QStringLiteral("pytest"));
    // The starting point of the test: the environment has been read and pytest is the need that
    // stands in the way.
    ASSERT_EQ(execution.projectNeed(QuelboProjectNeedAction::tests()), pytestNeed) << model->helper().environmentStatus.toStdString();

    // Still missing: the start looks again, shows itself busy meanwhile, then refuses.
    execution.tools().runAllTests();
    EXPECT_TRUE(model->results().testsRunning);
    EXPECT_EQ(model->layout().resultsSurface, QuelboResultsSurface::tests);
    ASSERT_TRUE(spinUntil([&] { return !model->results().testsRunning; }));
    EXPECT_EQ(model->results().testOutput, pytestNeed.message());
    // No exit code means that pytest was never started, which tells a refusal from a run that
    // failed.
    EXPECT_FALSE(model->results().testExitCode.has_value());

    // Installed in a terminal: the window has not looked yet.
    installPytestOutsideTheWindow(file(".venv"));
    // Linking the packages changed only the disk. The known need comes from the last look at the
    // environment, so it still names pytest until the next start looks again.
    ASSERT_EQ(execution.projectNeed(QuelboProjectNeedAction::tests()), pytestNeed);

    execution.tools().runAllTests();
    // Both conditions are needed: another refusal would also clear testsRunning, but it would
    // leave no exit code.
    ASSERT_TRUE(spinUntil([&] { return model->results().testExitCode.has_value() && !model->results().testsRunning; }, 120000))
        << model->results().testOutput.toStdString();
    EXPECT_FALSE(execution.projectNeed(QuelboProjectNeedAction::tests(), model->results().testOutput).has_value());
    ASSERT_EQ(model->results().testResults.size(), 1) << model->results().testOutput.toStdString();
    EXPECT_EQ(model->results().testResults[0].status, QStringLiteral("PASSED"));
    EXPECT_EQ(model->results().testExitCode, 0);
    // It ran in the project's environment, where pytest now is.
    ASSERT_TRUE(model->projectStore().project.lastTaskResult.has_value());
    // A missing executable becomes an empty string, which does not start with the environment's
    // path, so the check fails instead of reading an empty optional.
    EXPECT_TRUE(model->projectStore().project.lastTaskResult->pythonExecutable.value_or(QString()).startsWith(file(".venv")))
        << model->projectStore().project.lastTaskResult->pythonExecutable.value_or(QString()).toStdString();
}

TEST_F(ToolRunControllerTest, OneTestRunsAloneByItsNodeID)
{
    write("tests/test_pair.py", "def test_first():\n    assert True\n\n\ndef test_second():\n    assert 1 + 1 == 3\n");
    auto &tools = open(true).tools();
    const QString nodeID = QStringLiteral("tests/test_pair.py::test_second");
    tools.runTest(nodeID);
    EXPECT_EQ(model->layout().resultsSurface, QuelboResultsSurface::tests);
    EXPECT_EQ(model->results().testOutput, QStringLiteral("Running selected tests\u2026"));
    ASSERT_TRUE(spinUntil([&] { return !model->results().testsRunning; }, 120000));
    const auto &results = model->results().testResults;
    ASSERT_EQ(results.size(), 1) << model->results().testOutput.toStdString();
    EXPECT_EQ(results[0].id, nodeID);
    EXPECT_EQ(results[0].status, QStringLiteral("FAILED"));
    EXPECT_EQ(model->results().testExitCode, 1);
    // The name of the other test must not appear anywhere in the output, so it was not even
    // collected and reported as skipped.
    EXPECT_FALSE(model->results().testOutput.contains(QStringLiteral("test_first")));
    const auto &record = model->projectStore().project.lastTaskResult;
    ASSERT_TRUE(record && record->arguments);
    // The node ID comes after the fixed options, and the whole list is compared, so adding or
    // reordering an option changes this expectation.
    EXPECT_EQ(*record->arguments, (QStringList{QStringLiteral("-vv"), QStringLiteral("--tb=short"), QStringLiteral("--durations=10"), nodeID}));
}

TEST_F(ToolRunControllerTest, ATestTheNativeEditorsGutterRunsGoesToTheWindowsTestRunner)
{
    write("tests/test_pair.py", "def test_first():\n    assert True\n");
    open(true);
    // The unique_ptr owns the editor and deletes it when the test ends.
    std::unique_ptr<QWidget> made(
        QuelboWorkspaceSurfaceFactories().nativeEditor(model, QuelboChromeColors::current(nullptr), nullptr));
    // The factory hands back a plain QWidget. The cast gives null if it made some other widget,
    // which the next line catches before the signal is emitted.
    auto *editor = qobject_cast<QuelboCodeEditorWidget *>(made.get());
    ASSERT_NE(editor, nullptr);
    // Emitting the signal stands in for a click in the gutter. The test makes no connection
    // itself, so it passes only if the factory wired the editor to the test runner.
    Q_EMIT editor->testRunRequested(QStringLiteral("tests/test_pair.py::test_first"));
    EXPECT_EQ(model->layout().resultsSurface, QuelboResultsSurface::tests);
    EXPECT_EQ(model->results().testOutput, QStringLiteral("Running selected tests\u2026"));
    ASSERT_TRUE(spinUntil([&] { return !model->results().testsRunning; }, 120000));
    ASSERT_EQ(model->results().testResults.size(), 1) << model->results().testOutput.toStdString();
    EXPECT_EQ(model->results().testResults[0].id, QStringLiteral("tests/test_pair.py::test_first"));
}

TEST_F(ToolRunControllerTest, CoverageGivesTheTableAndLineData)
{
    write("calc.py", "def add(a, b):\n    return a + b\n\n\ndef unused():\n    return 0\n");
    write("tests/test_calc.py", "from calc import add\n\n\ndef test_add():\n    assert add(1, 2) == 3\n");
    auto &tools = open(true).tools();
    ASSERT_GT(model->projectTestFileCount(), 0);
    tools.runCoverage();
    EXPECT_EQ(model->results().coverageOutput, QStringLiteral("Running coverage\u2026"));
    ASSERT_TRUE(spinUntil([&] { return !model->results().coverageRunning; }, 120000));
    const auto &entries = model->results().coverageEntries;
    ASSERT_FALSE(entries.isEmpty()) << model->results().coverageOutput.toStdString();
    EXPECT_EQ(entries.last().name, QStringLiteral("TOTAL"));
    ASSERT_TRUE(model->results().coverageLineData.contains(QStringLiteral("calc.py")))
        << model->results().coverageOutput.toStdString();
    // value() returns a temporary, whose lifetime the const reference extends to the end of the
    // test.
    const auto &calc = model->results().coverageLineData.value(QStringLiteral("calc.py"));
    EXPECT_TRUE(calc.covered.contains(2));
    EXPECT_TRUE(calc.uncovered.contains(6));
    // The line data carries the editor revision it was recorded for. Nothing is edited during the
    // run, so it equals the current one.
    EXPECT_EQ(model->results().coverageEditorRevision, workspaceParts(*model).documentState.editorRevision());
}

TEST_F(ToolRunControllerTest, ProfileIsSortedByCumulativeTime)
{
    write("work.py", "def inner():\n    return sum(range(20000))\n\n\ndef outer():\n    return [inner() for _ in range(20)]\n\n\n"
                     "outer()\nprint('profiled')\n");
    auto &tools = open(true).tools();
    // The profiler takes the selected file, so the selection has to be in place before it starts.
    workspaceParts(*model).editorTabs.openFile(url("work.py"));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("work.py"); }));
    tools.runProfiler();
    EXPECT_EQ(model->results().profilerOutput, QStringLiteral("Profiling work.py\u2026"));
    ASSERT_TRUE(spinUntil([&] { return !model->results().profilerRunning; }, 120000));
    const auto &entries = model->results().profilerEntries;
    // With fewer than two entries the loop below would compare nothing and pass without having
    // checked the order.
    ASSERT_GE(entries.size(), 2) << model->results().profilerOutput.toStdString();
    for (qsizetype i = 1; i < entries.size(); ++i)
        EXPECT_GE(entries[i - 1].cumulativeTime, entries[i].cumulativeTime);
    EXPECT_TRUE(model->results().profilerOutput.contains(QStringLiteral("profiled")));
    // The program makes at least 41 calls: outer() once, inner() 20 times and sum() 20 times.
    EXPECT_GT(model->results().profilerTotalCalls, 20);
    EXPECT_EQ(model->results().profilerExitCode, 0);

    tools.clearProfilerResults();
    EXPECT_TRUE(model->results().profilerEntries.isEmpty());
    EXPECT_EQ(model->results().profilerTotalCalls, 0);
}

// Coverage or the profiler runs, then a test run starts (the newest run the
// Helper knows of); the tool's Stop ends the tool's own run and the tests
// run on to their end.
TEST_F(ToolRunControllerTest, StoppingCoverageOrTheProfilerLeavesARunningTestRunAlone)
{
    enum class Tool { coverage, profiler };
    for (const Tool tool : {Tool::coverage, Tool::profiler}) {
        SCOPED_TRACE(tool == Tool::coverage ? "coverage" : "profiler");
        write("tests/test_slow.py", "import time\n\n\ndef test_slow():\n    time.sleep(6)\n");
        write("work.py", "import time\ntime.sleep(6)\n");
        // The second pass needs a window of its own, so the first pass's model is let go before
        // open() is called again. The references taken below live for one pass only.
        model.reset();
        auto &tools = open(true).tools();
        // This is the window's client and hides the fixture's member of the same name, which
        // controls the Helper process.
        QuelboHelperClient &helper = workspaceParts(*model).project.helperClient();
        const auto toolRunning = [&] {
            return tool == Tool::coverage ? model->results().coverageRunning : model->results().profilerRunning;
        };
        if (tool == Tool::coverage) {
            tools.runCoverage();
        } else {
            workspaceParts(*model).editorTabs.openFile(url("work.py"));
            ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("work.py"); }));
            tools.runProfiler();
        }
        ASSERT_TRUE(toolRunning());
        ASSERT_TRUE(spinUntil([&] { return helper.activeRunID().has_value(); }));
        // Copied now, because activeRunID() moves on to the test run as soon as that starts.
        const QString toolRun = *helper.activeRunID();

        tools.runAllTests();
        // The tests' run is now the active one. A Stop that simply ended the active run would hit
        // the tests, which is the mix-up this test guards against.
        ASSERT_TRUE(spinUntil([&] { return helper.activeRunID().has_value() && *helper.activeRunID() != toolRun; }));
        // Both programs have had time to start in the Helper.
        spinUntil([] { return false; }, 1000);

        if (tool == Tool::coverage)
            tools.stopCoverage();
        else
            tools.stopProfiler();
        // The limit is shorter than what is left of the program's sleep: at most 1000 + 4000 ms of
        // the 6 seconds are used up, so a tool that merely ran to its end would not pass in time.
        ASSERT_TRUE(spinUntil([&] { return !toolRunning(); }, 4000)) << "the tool's own run was not stopped";
        EXPECT_TRUE(model->results().testsRunning) << model->results().testOutput.toStdString();
        if (tool == Tool::coverage) {
            EXPECT_EQ(model->results().coverageOutput, QStringLiteral("Coverage stopped."));
        }

        ASSERT_TRUE(spinUntil([&] { return !model->results().testsRunning; }, 120000));
        // Exit code 0 and the one PASSED result show that the test run reached its own end and was
        // not cut short by the tool's Stop.
        EXPECT_EQ(model->results().testExitCode, 0) << model->results().testOutput.toStdString();
        ASSERT_EQ(model->results().testResults.size(), 1) << model->results().testOutput.toStdString();
        EXPECT_EQ(model->results().testResults[0].status, QStringLiteral("PASSED"));
    }
}

TEST_F(ToolRunControllerTest, AProjectTaskLeavesItsRecordAndOutput)
{
    write("ok.py", "x = 1\n");
    // A syntax error, so compiling the project has to fail on this file while ok.py is valid.
    write("broken.py", "def f(:\n");
    auto &tools = open(true).tools();
    tools.runProjectTask(QuelboProjectTask::compile);
    // A project task writes to the run transcript, while its running state is kept with the
    // results.
    EXPECT_EQ(model->run().output, QStringLiteral("Running Compile Project\u2026\n"));
    EXPECT_EQ(model->results().runningProjectTask, QuelboProjectTask::compile);
    // A second task while one runs is ignored.
    tools.runProjectTask(QuelboProjectTask::mypy);
    EXPECT_EQ(model->results().runningProjectTask, QuelboProjectTask::compile);
    ASSERT_TRUE(spinUntil([&] { return !model->results().runningProjectTask.has_value(); }, 120000));
    EXPECT_TRUE(model->run().lastRunDuration.has_value());
    ASSERT_TRUE(model->projectStore().project.lastTaskResult.has_value());
    const auto &record = *model->projectStore().project.lastTaskResult;
    EXPECT_EQ(record.task, QuelboProjectTask::compile);
    // One file that does not compile makes the whole task not ok, and the transcript has to name
    // that file.
    EXPECT_FALSE(record.ok);
    EXPECT_TRUE(model->run().output.contains(QStringLiteral("broken.py"))) << model->run().output.toStdString();
    EXPECT_FALSE(model->run().runSegments.isEmpty());
}

} // namespace
