// What the execution side says and leaves alone when Quelbo Helper is not
// running or nothing runs.
#include "ExecutionFixture.h"

#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "tests/apps/quelbo/workspace/model/TerminalsTestDriver.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// An empty subclass gives these tests their own suite name while they use ExecutionTest's setup as
// it stands.
class WithoutHelperTest : public ExecutionTest {};

TEST_F(WithoutHelperTest, HelperFeaturesExplainWhatTheyNeed)
{
    write("main.py", "x = 1\n");
    auto &execution = open(false);
    workspaceParts(*model).editorTabs.openFile(url("main.py"));
    // The selection may arrive after openFile returns, and the console run below works on the
    // selected file, so the test waits for it and stops here if it does not come.
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("main.py"); }));

    execution.console().runSelectedFileInConsole();
    EXPECT_EQ(model->errorMessage(), QStringLiteral("Start Quelbo Helper before using the project Python Console."));
    // Here the refusal is printed into the terminal's own output instead of the model's error
    // message, and the session is not marked as running.
    execution.terminalSessions().startTerminalSession(QuelboResultsSurface::terminal, false, std::nullopt, std::nullopt);
    EXPECT_EQ(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::terminal), QStringLiteral("Quelbo Helper is required to start Terminal.\n"));
    EXPECT_FALSE(workspaceParts(*model).terminalsModel.isRunning(QuelboResultsSurface::terminal));

    execution.tools().runProfiler();
    EXPECT_EQ(model->results().profilerOutput, QuelboProjectNeed::helper("the Python profiler").message());
    EXPECT_FALSE(model->results().profilerRunning);

    // A clone request without Helper turns into the Helper setup, and the clone view stays closed.
    workspaceParts(*model).projectSettingsModel.presentCloneRepository();
    EXPECT_TRUE(model->helper().helperSetupPresented);
    EXPECT_FALSE(workspaceParts(*model).projectSettingsModel.state().cloneRepositoryPresented);
}

TEST_F(WithoutHelperTest, ConsoleVariablesNeedASessionAndOnlyGlobalValuesChange)
{
    auto &execution = open(false);
    // This handle is kept for the whole test: the execution side writes variablesStatus, and the
    // checks read it through here.
    const auto console = workspaceParts(*model).terminalsModel.driverState(QuelboResultsSurface::console, QuelboTerminalsTestDriver::key());
    execution.console().refreshConsoleVariables();
    EXPECT_EQ(console->variablesStatus, QStringLiteral("Start Python Console before refreshing variables."));

    const QString before = QStringLiteral("unchanged");
    // Each row fails for its own reason: x is local, f is a function, len has neither scope nor
    // kind, os is a module.
    const QList<QuelboConsoleVariable> ignored = {
        {"x", "int", "1", QStringLiteral("local"), QStringLiteral("value")},
        {"f", "function", "<function f>", QStringLiteral("global"), QStringLiteral("function")},
        {"len", "builtin_function_or_method", "<built-in function len>", std::nullopt, std::nullopt},
        {"os", "module", "<module 'os'>", QStringLiteral("global"), QStringLiteral("module")},
    };
    for (const auto &variable : ignored) {
        // Resetting the status each time keeps a message caused by one variable from being blamed
        // on the next.
        console->variablesStatus = before;
        execution.console().setConsoleVariable(variable, QStringLiteral("2"));
        EXPECT_EQ(console->variablesStatus, before) << variable.name.toStdString();
    }
    // The same x as in the first row, but global, passes the filter and reaches the session check.
    // So the kind of variable is judged before the session.
    execution.console().setConsoleVariable({"x", "int", "1", QStringLiteral("global"), QStringLiteral("value")}, QStringLiteral("2"));
    EXPECT_EQ(console->variablesStatus, QStringLiteral("Start Python Console before editing variables."));

    // Stopping a console that never started says nothing.
    execution.console().stopPythonConsole();
    EXPECT_FALSE(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console).contains(QStringLiteral("stopped")));
}

TEST_F(WithoutHelperTest, StoppingAndClearingWhenNothingRuns)
{
    auto &execution = open(false);
    // Three leftovers are set up: typed input, old output and an open prompt. Stopping clears the
    // input and the prompt although nothing runs, but does not report a stopped process.
    execution.setRunInput(QStringLiteral("typed"));
    workspaceParts(*model).runModel.replaceOutput(QStringLiteral("old"));
    workspaceParts(*model).runModel.askForInput(QStringLiteral("Name?"));
    execution.stopExecution();
    EXPECT_TRUE(model->run().runInput.isEmpty());
    EXPECT_FALSE(model->run().runInputPrompt.has_value());
    EXPECT_FALSE(model->run().output.contains(QStringLiteral("Process stopped.")));
    EXPECT_FALSE(execution.hasActiveExecution());

    // Input is only taken while a program waits for it.
    execution.setRunInput(QStringLiteral("ignored"));
    // The stop above removed the prompt, so nothing waits for input and the typed text stays where
    // it is.
    execution.submitRunInput();
    EXPECT_EQ(model->run().runInput, QStringLiteral("ignored"));

    // Output, segments and duration describe one run, so clearing has to drop all three together.
    workspaceParts(*model).runModel.setDuration(1.5);
    execution.clearOutput();
    EXPECT_TRUE(model->run().output.isEmpty());
    EXPECT_TRUE(model->run().runSegments.isEmpty());
    EXPECT_FALSE(model->run().lastRunDuration.has_value());
}

} // namespace
