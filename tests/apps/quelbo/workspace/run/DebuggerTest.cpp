// Debug end to end through the real stand-in Helper: the visual debugger
// with debugpy's adapter from the toolchain, and the pdb fallback typed into
// the debug surface's shell when the toolchain has no adapter.
#include "ExecutionFixture.h"
#include "libs/platform/QuelboProjectTrust.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/run/QuelboPdbLaunch.h"
#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"
#include "apps/quelbo/workspace/window/QuelboEvaluateExpressionDialog.h"
#include "apps/quelbo/workspace/dock/QuelboVisualDebuggerBody.h"
#include "tests/support/TestProcesses.h"

#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using State = QuelboDebugSessionModel::State;

const QByteArray program = "numbers = [1, 2, 3]\n"         // 1
                           "total = sum(numbers)\n"        // 2
                           "doubled = total * 2\n"         // 3
                           "for i in range(5):\n"          // 4
                           "    square = i * i\n"          // 5
                           "print('doubled', doubled)\n";  // 6

// Fixture for the end-to-end tests. Its helpers read the live model and debugger, which change
// while spinUntil lets the event loop run, so a value that must survive a later command has to be
// copied first.
class DebuggerTest : public ExecutionTest {
protected:
    // Brings a project to the point where Debug can start: source on disk, debugger factory
    // installed, project open, file selected. Tests add their breakpoints after this call and
    // before startDebugging.
    QuelboRunController &openProject(const QString &name = QStringLiteral("calc.py"),
                                                const QByteArray &source = program)
    {
        write(name, source);
        // Assigned before open, so that the workspace is built with the visual debugger; the cast
        // in debugger() relies on this.
        makeDebugger = QuelboVisualDebugSession::factory(TestHelperClients::standIn());
        auto &execution = open(true);
        workspaceParts(*model).editorTabs.openFile(url(name));
        // Opening a tab takes effect later, and Debug looks at the selected file, hence the wait.
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a reference.
        EXPECT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url(name); }));
        return execution;
    }
    // The cast is unchecked. It holds for tests that went through openProject, which installs the
    // matching factory; the test that calls open directly leaves this helper alone.
    QuelboVisualDebugSession &debugger() { return static_cast<QuelboVisualDebugSession &>(workspaceParts(*model).debugger); }
    // Gives the value of the first row with this name, as the debugger prints it: a Python string
    // comes with its quotes. With no such row the result is empty, so a comparison simply fails
    // instead of reading through a null.
    std::optional<QString> variable(const QString &name)
    {
        // Opened members are rows of the same list as their parents, so a member can match here
        // too if its name comes first.
        for (const auto &row : debugger().variables())
            if (row.name == name)
                return row.value;
        return std::nullopt;
    }
    // Gathers the debug terminal, the debugger's console and the status line for failure messages.
    // Streamed into an assertion, it is built when that assertion fails, so it shows the state
    // after the wait gave up.
    std::string transcript()
    {
        return (workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug) + "\n--- debugger ---\n" + debugger().consoleOutput()
                + "\n--- status ---\n" + debugger().statusMessage())
            .toStdString();
    }
    // Types the expression into the dialog and presses Return, as a user does.
    std::optional<QuelboDebugEvaluation> evaluateIn(QuelboEvaluateExpressionDialog &dialog, const QString &expression)
    {
        // The field can still hold the previous expression or stray spaces, and keyClicks types
        // into what is there.
        dialog.expressionField()->clear();
        QTest::keyClicks(dialog.expressionField(), expression);
        QTest::keyClick(dialog.expressionField(), Qt::Key_Return);
        // Waits for the end of the evaluation, not for a success: an error, or an answer given
        // without the adapter, ends the wait as well. The caller compares what the dialog shows.
        EXPECT_TRUE(spinUntil([&] { return !dialog.isEvaluating(); })) << transcript();
        return dialog.shownEvaluation();
    }
    // True once a stop is complete enough to inspect: paused, with a location on this line and
    // variables loaded. These can arrive one after another, and tests read variables right after
    // the wait. The file is not compared, so tests check the URL themselves.
    bool pausedAt(qint64 line)
    {
        const auto &location = model->run().debugLocation;
        return debugger().isPaused() && location && location->line == line && !debugger().variables().isEmpty();
    }
};

TEST_F(DebuggerTest, VisualDebuggerStopsStepsEvaluatesAndRunsToTheEnd)
{
    auto &execution = openProject();
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("calc.py"), 3);
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("calc.py"), 5);
    // The condition belongs to the breakpoint toggled on the line above, so the toggle has to come
    // first.
    workspaceParts(*model).bookmarksModel.setBreakpointCondition(url("calc.py"), 5, QStringLiteral("i == 3"));

    execution.debugging().startDebugging();
    // Read without waiting: startDebugging writes this text before it returns. The equality check
    // after the stop then shows that the text is replaced by the session's heading, not added to.
    EXPECT_EQ(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug), QStringLiteral("Starting visual debugger\u2026\n"));
    ASSERT_TRUE(spinUntil([&] { return pausedAt(3); })) << transcript();
    EXPECT_EQ(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug), QStringLiteral("Visual debugger \u00B7 calc.py\n"));
    EXPECT_TRUE(debugger().hasVisualSession());
    // The comparison covers the reason for the stop too, so a pause for another cause would fail
    // here.
    EXPECT_EQ(debugger().state(), State::paused(QStringLiteral("breakpoint")));
    EXPECT_EQ(model->run().debugLocation->url, url("calc.py"));
    ASSERT_FALSE(debugger().frames().isEmpty());
    EXPECT_EQ(debugger().frames().first().name, QStringLiteral("<module>"));
    EXPECT_EQ(debugger().frames().first().line, 3);
    // A breakpoint stops before its line runs: total already holds 6, while doubled is not
    // assigned until the step below.
    EXPECT_EQ(variable("total"), QStringLiteral("6"));
    EXPECT_TRUE(execution.debugging().isDebuggerPaused());
    EXPECT_TRUE(execution.debugging().isPausedInSelectedFile());

    // Step over: one line on.
    execution.debugging().sendDebuggerCommand(QStringLiteral("next"));
    // Checked without spinning, because the command leaves the paused state before it returns. The
    // following wait therefore sees a new stop and not the old one.
    EXPECT_EQ(debugger().state(), State::running());
    ASSERT_TRUE(spinUntil([&] { return pausedAt(4); })) << transcript();
    EXPECT_EQ(variable("doubled"), QStringLiteral("12"));

    execution.debugging().sendDebuggerCommand(QStringLiteral("p doubled + 1"));
    // The console shows the expression without its leading p, after a "> ", and the answer on the
    // next line: 12 + 1 = 13.
    ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains(QStringLiteral("> doubled + 1\n13\n")); }))
        << transcript();
    // None is a value like any other; a statement runs and answers nothing.
    // Each waits for its answer: the adapter answers evaluations in any order.
    execution.debugging().sendDebuggerCommand(QStringLiteral("p None"));
    ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains(QStringLiteral("> None\nNone\n")); })) << transcript();
    execution.debugging().sendDebuggerCommand(QStringLiteral("p extra = doubled - 2"));
    // An assignment has no answer to wait for, so its echo is the sign that it ran. Reading extra
    // next shows that it changed the frame: 12 - 2 = 10.
    ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains(QStringLiteral("> extra = doubled - 2\n")); }))
        << transcript();
    execution.debugging().sendDebuggerCommand(QStringLiteral("p extra"));
    ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains(QStringLiteral("> extra\n10\n")); })) << transcript();
    // Matches the lines as one unbroken piece, which proves that the assignment put nothing
    // between its own echo and the next one.
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("> None\nNone\n> extra = doubled - 2\n> extra\n"))) << transcript();

    // The conditional breakpoint stops only where its condition holds.
    execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
    ASSERT_TRUE(spinUntil([&] { return pausedAt(5); })) << transcript();
    EXPECT_EQ(variable("i"), QStringLiteral("3"));

    execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
    ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; })) << transcript();
    // The wait above accepts any end; the exit code is compared here. A wrong code then fails at
    // once with the transcript instead of running into the timeout.
    EXPECT_EQ(debugger().state(), State::finished(0)) << transcript();
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("doubled 12"))) << transcript();
    EXPECT_FALSE(debugger().hasVisualSession());
    EXPECT_FALSE(model->run().debugLocation.has_value());
    // The terminal's running flag may change after the debugger's state does, so it gets its own
    // wait before the controller is asked whether anything is still active.
    ASSERT_TRUE(spinUntil([&] { return !workspaceParts(*model).terminalsModel.isRunning(QuelboResultsSurface::debug); }));
    EXPECT_FALSE(execution.hasActiveExecution());
}

// Evaluates at a stop inside a function, in that function's frame, in its caller's frame and after
// the end. The same dialog stays open throughout, so its caption and result have to follow the
// latest answer.
TEST_F(DebuggerTest, EvaluateExpressionDialogAnswersInTheSelectedFrame)
{
    auto &execution = openProject(QStringLiteral("scale.py"), "def scale(factor):\n"        // 1
                                                              "    result = factor * 10\n"  // 2
                                                              "    return result\n"         // 3
                                                              "base = 4\n"                  // 4
                                                              "print(scale(base))\n");      // 5
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("scale.py"), 3);
    execution.debugging().startDebugging();
    ASSERT_TRUE(spinUntil([&] { return pausedAt(3); })) << transcript();
    // The stop is inside scale, called from the module, so there are two frames at least. The test
    // reads frames().at(1) below and must not go on without it.
    ASSERT_GE(debugger().frames().size(), 2);

    QuelboEvaluateExpressionDialog dialog(model.session->debugging(), QuelboChromeColors::current(nullptr));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Evaluate Expression"));
    EXPECT_EQ(dialog.expressionField()->placeholderText(), QStringLiteral("Python expression"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::keyClicks(dialog.expressionField(), QStringLiteral("   "));
    EXPECT_FALSE(dialog.evaluateButton()->isEnabled()); // only spaces: nothing to evaluate

    // The innermost frame is selected at a stop: its locals answer.
    EXPECT_EQ(evaluateIn(dialog, QStringLiteral(" result + factor ")), QuelboDebugEvaluation::value(QStringLiteral("44")));
    // With factor 4, result is 4 * 10 = 40, and the sum is 44. The expression was typed with
    // spaces at both ends, which do not disturb the evaluation.
    EXPECT_EQ(dialog.resultView()->toPlainText(), QStringLiteral("44"));
    EXPECT_EQ(dialog.resultCaption()->text(), QStringLiteral("Result"));
    // Once an answer is shown there is nothing left to cancel, so the same button now offers to
    // close the dialog.
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(dialog.isVisible());

    // The caller's frame, once selected, is where the next one runs.
    debugger().setSelectedFrameID(debugger().frames().at(1).id);
    // base is 4 in the module's frame, so the answer is 8. The frame choice made through the
    // debugger reaches the dialog although it was already open.
    EXPECT_EQ(evaluateIn(dialog, QStringLiteral("base * 2")), QuelboDebugEvaluation::value(QStringLiteral("8")));
    // factor is a local of scale and unknown in the module. The NameError proves that the
    // evaluation really moved to the caller's frame, which a name visible in both could not show.
    const auto missing = evaluateIn(dialog, QStringLiteral("factor"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->kind, QuelboDebugEvaluation::Kind::error);
    EXPECT_TRUE(missing->text.contains(QStringLiteral("NameError"))) << missing->text.toStdString();
    EXPECT_EQ(dialog.resultView()->toPlainText(), missing->text);
    EXPECT_EQ(dialog.resultCaption()->text(), QStringLiteral("Error"));
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("> base * 2\n8\n"))) << transcript();

    // Once the program has run on, the dialog says so instead of evaluating.
    execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
    ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; })) << transcript();
    // base had a value a moment ago; after the end the answer is an error and not the last known
    // value.
    EXPECT_EQ(evaluateIn(dialog, QStringLiteral("base")),
              QuelboDebugEvaluation::error(QStringLiteral("The program is not paused.")));
}

// Makes a virtual environment in the project, selects it and debugs with it. The order matters:
// trust, then the environment, then the interpreter choice, then the start.
TEST_F(DebuggerTest, VisualDebuggerStopsInTheProjectsVirtualEnvironment)
{
    // A project with its own .venv, made the way the application makes it:
    // the adapter and the program run with the venv's interpreter, which
    // sees none of the system's packages; the debugger still finds its own.
    auto &execution = openProject(QStringLiteral("app.py"), "import sys\n"               // 1
                                                            "prefix = sys.prefix\n"      // 2
                                                            "answer = 6 * 7\n"           // 3
                                                            "print('answer', answer)\n"); // 4
    // The user's own project: trusted to run its environment.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    // The flag is true here, where the environment is made, and false in the lookup below, which
    // has to find the same environment again.
    const auto environment = TestHelperClients::standIn().environment().projectEnvironment(QUrl::fromLocalFile(projectPath), true, std::nullopt);
    ASSERT_TRUE(environment.has_value()) << quelboExternalHelperErrorMessage(environment.error()).toStdString();
    chooseInterpreter(QuelboInterpreterMode::helperVirtualEnvironment);
    // Makes sure the project resolves to its own interpreter before the debugger is involved, so a
    // later failure points to the debugger and not to the setup.
    ASSERT_EQ(TestHelperClients::standIn().environment().projectEnvironment(QUrl::fromLocalFile(projectPath), false, std::nullopt)
                  ->pythonExecutable,
              projectPath + QStringLiteral("/.venv/bin/python"));

    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("app.py"), 3);
    execution.debugging().startDebugging();
    ASSERT_TRUE(spinUntil([&] { return pausedAt(3); })) << transcript();
    EXPECT_EQ(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug), QStringLiteral("Visual debugger \u00B7 app.py\n"));
    EXPECT_EQ(debugger().state(), State::paused(QStringLiteral("breakpoint")));
    EXPECT_EQ(model->run().debugLocation->url, url("app.py"));
    // sys.prefix names the folder of the running environment, which ties the debugged program to
    // .venv. The value is Python's printed form, hence the single quotes around the path.
    EXPECT_EQ(variable("prefix"), u'\'' + projectPath + QStringLiteral("/.venv'"));

    execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
    ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; })) << transcript();
    EXPECT_EQ(debugger().state(), State::finished(0)) << transcript();
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("answer 42"))) << transcript();
}

// A program that starts a Python child runs to its end under the debugger:
// the child runs undebugged instead of waiting for a second debug session.
TEST_F(DebuggerTest, AProgramStartingAPythonChildRunsToItsEnd)
{
    auto &execution = openProject(QStringLiteral("spawn.py"),
                                  "import subprocess, sys\n"                                                  // 1
                                  "child = subprocess.run([sys.executable, '-c', 'print(6 * 7)'],\n"          // 2
                                  "                       capture_output=True, text=True, timeout=60)\n"      // 3
                                  "print('child said', child.stdout.strip())\n");                             // 4
    // subprocess.run returns when the child has ended, so a stop on the next statement already
    // shows that the child got through.
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("spawn.py"), 4);
    execution.debugging().startDebugging();
    ASSERT_TRUE(spinUntil([&] { return pausedAt(4); })) << transcript();
    execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
    ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; })) << transcript();
    EXPECT_EQ(debugger().state(), State::finished(0)) << transcript();
    // The child prints 6 * 7 into a pipe, not to the console, so 42 appears through the program's
    // own print.
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("child said 42"))) << transcript();
}

// A child Python process, or a child's child, is debugged like the program:
// its breakpoint stops it, the Debug tab shows its stack (naming the
// process, as several are alive) and variables, and it runs on to its end
// with the program.
TEST_F(DebuggerTest, ABreakpointInAPythonChildStopsTheChild)
{
    write(QStringLiteral("child.py"), "import os\n"                                  // 1
                                      "word = 'from the child'\n"                    // 2
                                      "print(word, os.getpid())\n");                 // 3
    write(QStringLiteral("middle.py"), "import subprocess, sys\n"
                                       "subprocess.run([sys.executable, 'child.py'], check=True, timeout=120)\n");
    // The process count includes the program itself: spawn.py starts child.py, which makes two,
    // and spawn-twice.py starts middle.py, which starts child.py, which makes three.
    const struct {
        QString program;
        const char *spawned;
        qsizetype processes;
    } cases[] = {{QStringLiteral("spawn.py"), "child.py", 2}, {QStringLiteral("spawn-twice.py"), "middle.py", 3}};
    // The two programs differ in the script they start. check=True makes a child's failure raise
    // in its parent, so an exit code of 0 for the program speaks for the whole chain.
    for (const auto &c : cases)
        write(c.program, QByteArray("import subprocess, sys\n"
                                    "subprocess.run([sys.executable, '") + c.spawned
                             + "'], check=True, timeout=120)\n"
                               "print('parent done')\n");
    // openProject writes the source it is given. Passing back the bytes just read keeps the file
    // as the loop above wrote it.
    auto &execution = openProject(QStringLiteral("spawn.py"), read(QStringLiteral("spawn.py")));
    // Set once for both rounds: the breakpoint belongs to the project and outlives the first
    // session.
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("child.py"), 3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spawned);
        // Debug starts the selected file, so each round selects its program and waits for that
        // before starting.
        workspaceParts(*model).editorTabs.openFile(url(c.program));
        ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url(c.program); }));
        execution.debugging().startDebugging();
        ASSERT_TRUE(spinUntil([&] { return pausedAt(3); })) << transcript();
        EXPECT_EQ(model->run().debugLocation->url, url("child.py"));
        EXPECT_EQ(variable("word"), QStringLiteral("'from the child'"));
        // All processes of the chain are alive at the stop, because each parent waits for its
        // child to end.
        EXPECT_EQ(debugger().processSessionIDs().size(), c.processes);
        ASSERT_FALSE(debugger().frames().isEmpty());
        const auto process = debugger().frames().first().process;
        ASSERT_TRUE(process.has_value());
        EXPECT_TRUE(process->startsWith(QStringLiteral("Process "))) << process->toStdString();

        // Evaluation reaches the child, not the program.
        execution.debugging().sendDebuggerCommand(QStringLiteral("p word.upper()"));
        // word has its value in the child, so the program could not give this answer. The quotes
        // are part of the match: they come with the printed value.
        ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains(QStringLiteral("'FROM THE CHILD'")); }))
            << transcript();
        execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
        ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; })) << transcript();
        EXPECT_EQ(debugger().state(), State::finished(0)) << transcript();
        // One copy for the checks below. QString::count respects case, so the upper-case answer to
        // the evaluation above is not taken for a second copy of the child's output.
        const QString printed = debugger().consoleOutput();
        EXPECT_TRUE(printed.contains(QStringLiteral("parent done"))) << transcript();
        // The child's output comes once, though several sessions hear of
        // it, and without the debugger's own warnings about how it started.
        EXPECT_EQ(printed.count(QStringLiteral("from the child")), 1) << transcript();
        EXPECT_FALSE(printed.contains(QStringLiteral("frozen modules"))) << transcript();
        EXPECT_FALSE(printed.contains(QStringLiteral("pydevd"))) << transcript();
    }
}

// The program and its child both stop: the Debug tab shows the later stop,
// and going on there shows the other, still stopped, without a new stop.
TEST_F(DebuggerTest, WhenTheProgramAndItsChildBothStopEachStopIsShownInTurn)
{
    // Both scripts use the name side with different values, so the variables alone tell whose stop
    // is shown.
    write(QStringLiteral("child.py"), "import os\n"                  // 1
                                      "side = 'child'\n"             // 2
                                      "print('child', side)\n");     // 3
    // Popen returns at once, unlike subprocess.run, so the program goes on to its own breakpoint
    // while the child runs to its one. Which of the two stops first is open, and the test must not
    // assume an order.
    auto &execution = openProject(QStringLiteral("both.py"),
                                  "import subprocess, sys\n"                                  // 1
                                  "worker = subprocess.Popen([sys.executable, 'child.py'])\n" // 2
                                  "side = 'parent'\n"                                         // 3
                                  "worker.wait(timeout=120)\n"                                // 4
                                  "print('parent', side)\n");                                 // 5
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("child.py"), 3);
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("both.py"), 4);
    execution.debugging().startDebugging();
    // Names the script whose stop is shown, or gives an empty string while there is none. The URL
    // is compared as well as the line, since pausedAt looks at the line alone.
    const auto shownStop = [&]() -> QString {
        for (const QString &name : {QStringLiteral("child.py"), QStringLiteral("both.py")})
            if (pausedAt(name == QLatin1String("child.py") ? 3 : 4) && model->run().debugLocation->url == url(name))
                return name;
        return {};
    };
    // The expected value of side for a script, in Python's printed form with quotes.
    const auto sideOf = [](const QString &name) {
        return name == QLatin1String("child.py") ? QStringLiteral("'child'") : QStringLiteral("'parent'");
    };
    // Waits for both processes to be stopped before anything continues. Going on after the first
    // stop could let the other one arrive later as a new stop, which is not the case under test.
    ASSERT_TRUE(spinUntil([&] { return debugger().stoppedProcessCount() == 2 && !shownStop().isEmpty(); })) << transcript();
    // Its variables are those of the stop it shows.
    ASSERT_TRUE(spinUntil([&] { return variable("side") == sideOf(shownStop()); })) << transcript();
    // A copy, because shownStop reads the live state and would give the other script after the
    // continue.
    const QString first = shownStop();

    execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
    const QString second = first == QLatin1String("child.py") ? QStringLiteral("both.py") : QStringLiteral("child.py");
    // The stop and its variables are awaited together, since the location can change before the
    // new stack's variables are there.
    ASSERT_TRUE(spinUntil([&] { return shownStop() == second && variable("side") == sideOf(second); })) << transcript();
    // One process is still stopped whichever went on: the child runs to its end, or the program
    // goes on to wait for a child that is still held at its breakpoint.
    EXPECT_EQ(debugger().stoppedProcessCount(), 1);

    execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
    ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; })) << transcript();
    // The program prints after worker.wait, so its clean end also means that the child was
    // released and ended within the timeout.
    EXPECT_EQ(debugger().state(), State::finished(0)) << transcript();
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("child child"))) << transcript();
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("parent parent"))) << transcript();
}

// A Flask development server with its reloader, started by the program
// (`app.run(debug=True)`) or as `flask run --debug`: the reloader's child
// serves the requests, and a breakpoint in a view stops it there. Stop ends
// the reloader and its child, and the Debug tab's transcript says it stopped.
TEST_F(DebuggerTest, ABreakpointInAFlaskViewStopsUnderTheReloader)
{
    write(QStringLiteral("views.py"), "import os\n"                                                // 1
                                      "def hello(name):\n"                                          // 2
                                      "    greeting = 'hello ' + name\n"                            // 3
                                      "    return f'{greeting} {os.getpid()} {os.getppid()}'\n");   // 4
    write(QStringLiteral("webapp.py"), "from flask import Flask\n"
                                       "import views\n"
                                       "app = Flask(__name__)\n"
                                       "app.add_url_rule('/hello/<name>', view_func=views.hello)\n");
    // The port comes from the environment, so the script stays the same while the test picks a
    // free port for it.
    auto &execution = openProject(QStringLiteral("devserver.py"),
                                  "import os\n"
                                  "from webapp import app\n"
                                  "app.run(port=int(os.environ['SERVE_PORT']), debug=True, use_reloader=True)\n");
    // Flask is the system's, not the bundled runtime's.
    chooseInterpreter(QuelboInterpreterMode::custom, QStringLiteral("/usr/bin/python3.11"));
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("views.py"), 4);
    // With this setting off, Debug starts the active run configuration instead of the file in the
    // selected tab.
    workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);

    QuelboRunConfiguration script;
    script.id = QStringLiteral("serve");
    script.name = QStringLiteral("Serve");
    script.scriptRelativePath = QStringLiteral("devserver.py");
    // Starts as a copy and then drops the script path, so that the module name is its one target.
    QuelboRunConfiguration module = script;
    module.id = QStringLiteral("flask");
    module.scriptRelativePath.reset();
    module.moduleName = QStringLiteral("flask");
    for (const QuelboRunConfiguration &base : {script, module}) {
        SCOPED_TRACE(base.id.toStdString());
        quint16 port = 0;
        {
            // Listening on port 0 lets the system choose a free port. The block ends the probe's
            // life before the server starts, since the server could not bind the port while the
            // probe holds it.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        QuelboRunConfiguration configuration = base;
        // The module form takes its port on the command line, while devserver.py reads SERVE_PORT,
        // so each form gets the port in its own way.
        if (configuration.moduleName)
            configuration.arguments = {QStringLiteral("--app"), QStringLiteral("webapp"), QStringLiteral("--debug"),
                                       QStringLiteral("run"), QStringLiteral("--port"), QString::number(port)};
        else
            configuration.environmentVariables = {{QStringLiteral("SERVE_PORT"), QString::number(port)}};
        // The store then holds this configuration alone, and its ID makes it the active one that
        // startDebugging picks.
        workspaceParts(*model).project.projectStore().setRunConfigurations({configuration}, configuration.id);
        execution.debugging().startDebugging();

        // The server is up once the reloader's child listens.
        QTcpSocket client;
        // The reply can arrive in several pieces, so each read is appended.
        QByteArray answer;
        // Sent from the connected signal because the connection is retried below and the request
        // must go out on the attempt that succeeds. HTTP/1.0 without keep-alive has the server
        // close the connection after its reply, which marks the end of the answer.
        QObject::connect(&client, &QTcpSocket::connected, &client,
                         [&] { client.write("GET /hello/debugger HTTP/1.0\r\nHost: localhost\r\n\r\n"); });
        QObject::connect(&client, &QTcpSocket::readyRead, &client, [&] { answer += client.readAll(); });
        // A refused connection puts the socket back into the unconnected state, and the next pass
        // tries again until the server listens. A finished session ends the wait early, so a
        // server that failed to start does not cost the full two minutes. The assertion after it
        // tells the two ends apart.
        spinUntil([&] {
            if (client.state() == QAbstractSocket::UnconnectedState)
                client.connectToHost(QHostAddress::LocalHost, port);
            return pausedAt(4) || debugger().state().kind == State::Kind::finished;
        }, 120000);
        ASSERT_TRUE(pausedAt(4)) << transcript();
        EXPECT_EQ(model->run().debugLocation->url, url("views.py"));
        EXPECT_EQ(variable("greeting"), QStringLiteral("'hello debugger'"));
        EXPECT_TRUE(debugger().frames().first().process.has_value());

        execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
        // The request hangs while the view is stopped. Waiting for the closed connection as well
        // as the text makes sure that both process IDs are complete before they are parsed.
        ASSERT_TRUE(spinUntil([&] { return client.state() == QAbstractSocket::UnconnectedState && answer.contains("hello debugger"); }))
            << transcript() << "\n--- answer ---\n" << answer.toStdString();
        // Cuts off the headers and splits the body at its spaces: "hello debugger 4211 4200" gives
        // four words, with the server's ID at index 2 and the reloader's at index 3.
        const QList<QByteArray> words = answer.mid(answer.indexOf("hello debugger")).trimmed().split(' ');
        ASSERT_EQ(words.size(), 4) << answer.toStdString();
        const qint64 server = words[2].toLongLong();
        const qint64 reloader = words[3].toLongLong();
        // toLongLong gives 0 for text that is not a number, and 1 is the system's first process.
        // Neither may be passed on as a process whose end the test waits for.
        ASSERT_GT(server, 1);
        ASSERT_GT(reloader, 1);
        // The answered request does not end the session: the server goes on serving until Stop.
        EXPECT_EQ(debugger().state(), State::running());

        execution.stopExecution();
        // A stopped session finishes without an exit code, unlike a program that ends by itself
        // and reports one.
        ASSERT_TRUE(spinUntil([&] { return debugger().state() == State::finished(std::nullopt); })) << transcript();
        // The debugger's state says that the session is over, not that the processes are gone, so
        // both are looked up by ID.
        EXPECT_TRUE(spinUntil([&] { return processEnded(server) && processEnded(reloader); })) << "the server outlived Stop";
        // The transcript the Debug tab keeps ends with how the session ended.
        ASSERT_TRUE(spinUntil([&] {
            return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).endsWith(QStringLiteral("Debugger stopped\n"));
        })) << transcript();
        EXPECT_FALSE(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).contains(QStringLiteral("Running \u00B7")))
            << transcript();
    }
}

// When the session ends its panes go; the debug terminal that takes their
// place keeps what the program printed, its traceback and how it ended.
TEST_F(DebuggerTest, AnEndedSessionLeavesItsOutputAndEndInTheDebugTerminal)
{
    auto &execution = openProject(QStringLiteral("crash.py"), "def inner(x):\n"
                                                              "    return 10 / x\n"
                                                              "print('before the crash')\n"
                                                              "inner(0)\n");
    execution.debugging().startDebugging();
    ASSERT_TRUE(spinUntil([&] {
        // Waits for the text in the terminal rather than for the debugger's state, because the
        // transcript is what this test is about and its last line completes it.
        return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).contains(QStringLiteral("Process finished"));
    })) << transcript();
    EXPECT_FALSE(debugger().hasVisualSession());
    // Copied now, since the second start below clears the terminal.
    const QString shown = workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Visual debugger \u00B7 crash.py\n"))) << transcript();
    // The program's standard output and error may interleave.
    EXPECT_TRUE(shown.contains(QStringLiteral("before the crash"))) << transcript();
    EXPECT_TRUE(shown.contains(QStringLiteral("ZeroDivisionError"))) << transcript();
    // The traceback starts at the program's own frame (looked for without the
    // printed line, which may arrive between its lines).
    QString traceback = shown;
    traceback.remove(QStringLiteral("before the crash\n"));
    EXPECT_TRUE(traceback.contains(QStringLiteral("Traceback (most recent call last):\n  File \"%1\", line 4").arg(file("crash.py"))))
        << transcript();
    EXPECT_FALSE(shown.contains(QStringLiteral("runpy"))) << transcript();
    EXPECT_FALSE(shown.contains(QStringLiteral("debugpy"))) << transcript();
    // Python exits with 1 after an uncaught exception.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Process finished with exit code 1\n"))) << transcript();

    // A new session starts with a fresh terminal.
    execution.debugging().startDebugging();
    // An exact match right after the start: nothing of the crashed session's transcript is left in
    // front.
    EXPECT_EQ(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug), QStringLiteral("Starting visual debugger\u2026\n"));
    // Lets the second session end by itself, so that no debugged process is still running when the
    // fixture is torn down.
    ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; })) << transcript();
}

TEST_F(DebuggerTest, StopEndsAPausedSession)
{
    auto &execution = openProject();
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("calc.py"), 2);
    execution.debugging().startDebugging();
    ASSERT_TRUE(spinUntil([&] { return pausedAt(2); })) << transcript();
    execution.stopExecution();
    ASSERT_TRUE(spinUntil([&] { return debugger().state() == State::finished(std::nullopt); })) << transcript();
    EXPECT_EQ(debugger().statusMessage(), QStringLiteral("Debugger stopped"));
    EXPECT_FALSE(execution.hasActiveExecution());
    // The Debug tab keeps the transcript with how it ended, not how it stood.
    ASSERT_TRUE(spinUntil([&] {
        return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).endsWith(QStringLiteral("Debugger stopped\n"));
    })) << transcript();
    EXPECT_FALSE(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).contains(QStringLiteral("Paused \u00B7")))
        << transcript();
}

// Drives the fallback, where a shell with pdb replaces the adapter. The visual debugger's frames
// and variables play no part here: the stop is known from the model's debug location and the
// answers from the terminal's text.
TEST_F(DebuggerTest, WithoutTheAdapterPdbStopsAtTheBreakpoint)
{
    // The toolchain folder is hidden: no adapter, so pdb in the debug shell.
    executionServices.toolchainHas = [](QuelboToolchainCapability capability) {
        // Denies the debug capability alone and reports the others as present. It is set before
        // the project opens, so the first start already meets it.
        return capability != QuelboToolchainCapability::debug;
    };
    auto &execution = openProject();
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("calc.py"), 3);
    workspaceParts(*model).bookmarksModel.setBreakpointCondition(url("calc.py"), 3, QStringLiteral("total > 100"));
    execution.debugging().startDebugging();
    // Checked as a prefix, because the shell's own output follows the notice in the same terminal.
    EXPECT_TRUE(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug)
                    .startsWith(QStringLiteral("Visual debugger unavailable; using the interactive pdb fallback.\n")));
    // Does not use pausedAt, which asks the visual debugger for its state and variables.
    ASSERT_TRUE(spinUntil([&] {
        const auto &location = model->run().debugLocation;
        return location && location->line == 3;
    })) << transcript();
    EXPECT_EQ(model->run().debugLocation->url, url("calc.py"));
    EXPECT_TRUE(execution.debugging().isDebuggerPaused());
    // The transcript is the program's under pdb: no marker of the shell, no echo of the launch.
    const QString shown = workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug);
    // Both the printed marker and the first half of it in the typed printf command begin like
    // this, so one check covers the output and the echo.
    EXPECT_FALSE(shown.contains(QStringLiteral("__QUELBO"))) << transcript();
    EXPECT_FALSE(shown.contains(QStringLiteral("-m pdb"))) << transcript();
    EXPECT_TRUE(shown.contains(QStringLiteral("(Pdb) "))) << transcript();

    // Commands go to pdb: printing, then a step clears the marker until pdb shows the next line.
    execution.debugging().sendDebuggerCommand(QStringLiteral("p total * 10"));
    // 6 * 10 = 60. The line break in front ties the match to the start of an output line.
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).contains(QStringLiteral("\n60")); }))
        << transcript();
    // Evaluate Expression types into pdb and closes: pdb prints the answer.
    QuelboEvaluateExpressionDialog dialog(model.session->debugging(), QuelboChromeColors::current(nullptr));
    dialog.show();
    // The answer appears in the terminal and not in the dialog, so the dialog reports that it
    // passed the expression on. It has nothing to show and closes as accepted.
    EXPECT_EQ(evaluateIn(dialog, QStringLiteral("total + 1")), QuelboDebugEvaluation::typedIntoPdb());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // 6 + 1 = 7, printed by pdb at the start of a line.
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).contains(QStringLiteral("\n7")); }))
        << transcript();
    execution.debugging().sendDebuggerCommand(QStringLiteral("next"));
    ASSERT_TRUE(spinUntil([&] {
        const auto &location = model->run().debugLocation;
        return location && location->line == 4;
    })) << transcript();

    execution.stopExecution();
    // Checked without a wait: stopping the fallback removes the terminal's session and the debug
    // location before the call returns.
    EXPECT_FALSE(workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::debug).has_value());
    EXPECT_FALSE(model->run().debugLocation.has_value());
}

// The adapter's groups ("special variables") and a list open under their
// row with a click, and close again.
TEST_F(DebuggerTest, AVariablesMembersOpenUnderItsRow)
{
    auto &execution = openProject();
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("calc.py"), 3);
    // Created before the session starts, so it follows the debugger from the beginning. It is
    // given a size and shown because the clicks below need rows that are laid out.
    QuelboVisualDebuggerBody body(debugger());
    body.resize(900, 400);
    body.show();
    execution.debugging().startDebugging();
    ASSERT_TRUE(spinUntil([&] { return pausedAt(3); })) << transcript();
    // Returns a copy of the row, so the result stays valid when the list changes. It also goes
    // stale, which is why the waits below ask for the row again.
    const auto row = [&](const QString &name) -> std::optional<QuelboDebugVariable> {
        for (const auto &v : debugger().variables())
            if (v.name == name)
                return v;
        return std::nullopt;
    };
    const auto click = [&](const QString &name) {
        // Brings the list in line with the debugger's rows before searching it; otherwise a row
        // could be missing or stand at an older place.
        body.refreshNow();
        QListWidget *list = body.variablesList();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == name) {
                // The click goes to a point in the viewport, so the row must be scrolled into view
                // before its rectangle is taken.
                list->scrollToItem(list->item(i));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    };
    for (const QString &group : {QStringLiteral("special variables"), QStringLiteral("numbers")}) {
        SCOPED_TRACE(group.toStdString());
        // The lines below read through row(group) without a check, so the test has to end here if
        // the group is missing.
        ASSERT_TRUE(row(group).has_value()) << transcript();
        // In the debug adapter protocol, a reference above 0 means that the variable has members
        // which can be fetched.
        EXPECT_GT(row(group)->variablesReference, 0);
        const qsizetype before = debugger().variables().size();
        click(group);
        ASSERT_TRUE(spinUntil([&] { return row(group)->expanded; })) << transcript();
        const QString parent = row(group)->id();
        qsizetype members = 0;
        // Counts the direct members by adding the comparison as 0 or 1. The size check after it
        // shows that the list grew by these rows alone, with nothing deeper opened along with
        // them.
        for (const auto &v : debugger().variables())
            members += v.parent == parent && v.depth == 1;
        EXPECT_GT(members, 0);
        EXPECT_EQ(debugger().variables().size(), before + members);
        click(group);
        ASSERT_TRUE(spinUntil([&] { return !row(group)->expanded; }));
        // Closing takes the members out of the list again, so the next group starts from the same
        // rows.
        EXPECT_EQ(debugger().variables().size(), before);
    }
    // The list's members are its items.
    debugger().toggleVariable(row(QStringLiteral("numbers"))->id());
    ASSERT_TRUE(spinUntil([&] { return row(QStringLiteral("numbers"))->expanded; }));
    // numbers is the one open variable now, so a first-level row named 0 is its first item, with
    // the value 1.
    const auto first = std::find_if(debugger().variables().begin(), debugger().variables().end(),
                                    [](const QuelboDebugVariable &v) { return v.depth == 1 && v.name == "0"; });
    ASSERT_NE(first, debugger().variables().end()) << transcript();
    EXPECT_EQ(first->value, QStringLiteral("1"));
    execution.stopExecution();
}

// A debugged program reads its input from the Debug tab's input field, typed
// and sent with Return as a user does; its child processes read it too.
TEST_F(DebuggerTest, TheDebuggedProgramReadsWhatIsTypedInTheDebugTab)
{
    // The first input is read by the program and the second by a child that inherits its standard
    // input, so both come through the same field.
    auto &execution = openProject(QStringLiteral("age.py"),
                                  "import subprocess, sys\n"
                                  "age = input('Age? ')\n"
                                  "print('next year', int(age) + 1)\n"
                                  "child = subprocess.run([sys.executable, '-c', 'print(\"child read\", input())'], timeout=60)\n");
    QuelboVisualDebuggerBody body(debugger());
    body.show();
    EXPECT_FALSE(body.inputField()->isEnabled());
    execution.debugging().startDebugging();
    // The prompt has no line break, and seeing it means that the program has reached input() and
    // is waiting.
    ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains(QStringLiteral("Age? ")); })) << transcript();
    // Updates the panes at once, so that the field's state matches the session before it is
    // checked.
    body.refreshNow();
    ASSERT_TRUE(body.inputField()->isEnabled());
    QTest::keyClicks(body.inputField(), QStringLiteral("41"));
    QTest::keyClick(body.inputField(), Qt::Key_Return);
    EXPECT_TRUE(body.inputField()->text().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains(QStringLiteral("next year 42")); })) << transcript();
    // The typed text is echoed after the prompt, line break included, so the transcript reads like
    // a terminal's.
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("Age? 41\n"))) << transcript();
    // This can be sent before the child has started; the line then waits in the shared standard
    // input until the child reads it.
    QTest::keyClicks(body.inputField(), QStringLiteral("hello"));
    QTest::keyClick(body.inputField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; })) << transcript();
    EXPECT_EQ(debugger().state(), State::finished(0)) << transcript();
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("child read hello"))) << transcript();
    // With the session over there is no program left to read, so the field is disabled again, as
    // it was before the start.
    body.refreshNow();
    EXPECT_FALSE(body.inputField()->isEnabled());
}

// Debug of the active configuration starts what Run of it starts, whichever
// tab is current: the script or the module, its arguments, environment and
// folder; and the program sees none of the toolchain's packages.
TEST_F(DebuggerTest, DebugStartsWhatRunStarts)
{
    // Reports what the program was started with. Real paths are compared, so a link cannot hide a
    // match, and an empty entry of sys.path is taken as the current folder.
    const QByteArray facts = "import os, sys\n"
                             "bundle = os.path.realpath(os.environ['BUNDLE'])\n"
                             "print('argv', sys.argv[1:])\n"
                             "print('greeting', os.environ.get('GREETING'))\n"
                             "print('folder', os.path.basename(os.getcwd()))\n"
                             "print('bundled', any(os.path.realpath(p or '.') == bundle for p in sys.path))\n";
    write("serve.py", facts);
    write("greet.py", facts);
    // Gives the project a folder sub, which the script's configuration uses as its working
    // directory.
    write("sub/keep.txt", "");
    // This file is in the selected tab while other targets are configured. Its output would show
    // that Debug started the tab instead.
    auto &execution = openProject(QStringLiteral("other.py"), "print('the current tab')\n");
    // An interpreter of its own (the bundled runtime has the toolchain on
    // its path, as embedded runs do).
    chooseInterpreter(QuelboInterpreterMode::custom, QStringLiteral("/usr/bin/python3.11"));
    // Handed to the program as BUNDLE, so that it can look for the toolchain's package folder on
    // its own path.
    const auto packages = QuelboToolchain::pythonPackagesPath();
    ASSERT_TRUE(packages.has_value());

    QuelboRunConfiguration script;
    script.id = QStringLiteral("serve");
    script.name = QStringLiteral("Serve 5077");
    script.scriptRelativePath = QStringLiteral("serve.py");
    script.workingDirectoryPath = QStringLiteral("sub");
    script.arguments = {QStringLiteral("--port"), QStringLiteral("5077")};
    script.environmentVariables = {{QStringLiteral("GREETING"), QStringLiteral("hello")}, {QStringLiteral("BUNDLE"), *packages}};
    // A copy of the script's configuration, so it keeps the environment variables. Its target,
    // folder and arguments are replaced below.
    QuelboRunConfiguration module = script;
    module.id = QStringLiteral("module");
    module.scriptRelativePath.reset();
    module.scriptPath.reset();
    module.moduleName = QStringLiteral("greet");
    module.workingDirectoryPath.reset();
    // One argument with a space inside; it has to arrive as one and not as two.
    module.arguments = {QStringLiteral("a b")};
    // Without a working directory of its own, the module runs in the project's folder, whose name
    // is project.
    const struct {
        QuelboRunConfiguration configuration;
        QString folder;
    } cases[] = {{script, QStringLiteral("sub")}, {module, QStringLiteral("project")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.configuration.id.toStdString());
        workspaceParts(*model).project.projectStore().setRunConfigurations({c.configuration}, c.configuration.id);
        workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);
        execution.debugging().startDebugging();
        ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; })) << transcript();
        const QString shown = debugger().consoleOutput();
        // Builds the list the way Python prints it, so the script's arguments are expected as
        // ['--port', '5077'].
        QStringList arguments;
        for (const QString &argument : c.configuration.arguments)
            arguments << u'\'' + argument + u'\'';
        EXPECT_TRUE(shown.contains(QStringLiteral("argv [%1]\n").arg(arguments.join(QStringLiteral(", "))))) << transcript();
        EXPECT_TRUE(shown.contains(QStringLiteral("greeting hello\n"))) << transcript();
        EXPECT_TRUE(shown.contains(QStringLiteral("folder ") + c.folder + u'\n')) << transcript();
        EXPECT_TRUE(shown.contains(QStringLiteral("bundled False\n"))) << transcript();
        EXPECT_FALSE(shown.contains(QStringLiteral("the current tab"))) << transcript();
    }
}

// Checks the two refusals in their order: the missing Python file is reported first, and the
// missing Helper once a Python file is selected. No debugger factory is installed, so the checks
// read the terminal alone.
TEST_F(DebuggerTest, DebugNeedsAPythonFileAndTheHelper)
{
    write("notes.txt", "text\n");
    auto &execution = open(false);
    execution.debugging().debugCurrentFile();
    EXPECT_EQ(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug), QStringLiteral("Select a Python file before starting Debug.\n"));
    execution.debugging().startDebugging();
    // An exact match after a second attempt: the message is replaced and not repeated below the
    // first one.
    EXPECT_EQ(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug), QStringLiteral("Select a Python file before starting Debug.\n"));
    // The ending in capitals counts as Python too, as the message that follows is the one about
    // the Helper.
    write("Main.PY", "x = 1\n");
    workspaceParts(*model).editorTabs.openFile(url("Main.PY"));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("Main.PY"); }));
    execution.debugging().startDebugging();
    EXPECT_EQ(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug), QStringLiteral("Quelbo Helper is required to start Debug.\n"));
    EXPECT_FALSE(workspaceParts(*model).terminalsModel.isRunning(QuelboResultsSurface::debug));
}

// Checks the exact text typed into the shell without starting anything: quoting, resolved links,
// breakpoints and the names left out.
TEST(PdbLaunchTest, TheTypedLines)
{
    QTemporaryDir dir;
    // The temporary folder may itself lie behind a link. The expected text holds resolved paths,
    // so the root is resolved first.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir().mkpath(root + QStringLiteral("/real"));
    QFile(root + QStringLiteral("/real/app.py")).open(QIODevice::WriteOnly);
    // The project is opened through the link p, while the launch text must name the files under
    // real.
    QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/p"));
    const QString project = root + QStringLiteral("/p");

    QuelboConfiguredExecution execution;
    execution.targetURL = QUrl::fromLocalFile(project + QStringLiteral("/app.py"));
    // The apostrophe ends the shell's single quotes, so it is written as '\'' and the argument
    // becomes 'it'\''s'.
    execution.configuration.arguments = {QStringLiteral("fast"), QStringLiteral("it's")};
    // A name with a space cannot be a shell variable, so BAD NAME is left out of the command and
    // reported. The other two appear as A_1 and then MODE, in sorted order and not as listed here.
    execution.configuration.environmentVariables = {{QStringLiteral("MODE"), QStringLiteral("a'b")},
                                                    {QStringLiteral("A_1"), QStringLiteral("x")},
                                                    {QStringLiteral("BAD NAME"), QStringLiteral("y")}};
    using Kind = QuelboBookmark::Kind;
    // gone.py does not exist, but its breakpoint is still typed, with the folder resolved. The
    // condition of the first breakpoint does not appear in its line.
    const QList<QuelboBookmark> breakpoints{{QStringLiteral("app.py"), 12, 1, Kind::breakpoint, QStringLiteral("x > 1")},
                                            {QStringLiteral("gone.py"), 3, 1, Kind::breakpoint, std::nullopt}};
    const auto launch = QuelboPdbLaunch::launchText(execution, QStringLiteral("/v/bin/python"), QUrl::fromLocalFile(project),
                                                    breakpoints);
    ASSERT_TRUE(launch.has_value());
    const QString real = root + QStringLiteral("/real");
    // The marker is typed in two halves that printf joins, so the echo of the command does not
    // contain the whole marker; its output does. Each line ends with a carriage return, as the
    // Return key sends it, and continue comes after the breakpoints so that they are set before
    // the program runs.
    EXPECT_EQ(launch->text, QStringLiteral("printf '%s%s' '__QUELBO_EXEC' 'UTION_BEGIN__'; "
                                           "env A_1='x' MODE='a'\\''b' '/v/bin/python' -m pdb '%1/app.py' 'fast' 'it'\\''s'\r"
                                           "break %1/app.py:12\r"
                                           "break %1/gone.py:3\r"
                                           "continue\r")
                                .arg(real));
    // The caller gets the names that were left out, so the omission does not have to pass in
    // silence.
    EXPECT_EQ(launch->skippedNames, QStringList{QStringLiteral("BAD NAME")});

    // Without breakpoints pdb waits at the first line; without anything else the command is bare.
    QuelboConfiguredExecution bare;
    bare.targetURL = QUrl::fromLocalFile(QStringLiteral("/nowhere/x.py"));
    // This path does not exist and is used as given. With no breakpoints there is no continue
    // either, as it would run the program straight through.
    EXPECT_EQ(QuelboPdbLaunch::launchText(bare, QStringLiteral("/py"), QUrl::fromLocalFile(QStringLiteral("/nowhere")), {})->text,
              QStringLiteral("printf '%s%s' '__QUELBO_EXEC' 'UTION_BEGIN__'; env '/py' -m pdb '/nowhere/x.py'\r"));

    bare.targetURL = QUrl::fromLocalFile(QStringLiteral("/nowhere/x\ny.py"));
    // The text is typed line by line, and a line break inside the path would cut the command in
    // two, so no launch text is given at all.
    EXPECT_FALSE(QuelboPdbLaunch::launchText(bare, QStringLiteral("/py"), QUrl::fromLocalFile(QStringLiteral("/nowhere")), {}));
}

} // namespace
