// The results dock's surfaces photographed in a project window over a
// temporary project, with real runs of the embedded interpreter.
#include "libs/platform/QuelboProjectTrust.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/dock/QuelboRunOutputView.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "tests/apps/helper/StandInHelper.h"
#include "tests/support/ShotSupport.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::shot;
using ShotSupport::waitFor;
using ShotSupport::write;

// Takes one window through a fixed series of scenes and saves a picture after each. The scenes
// share the session, the project folder, the run configurations and the breakpoints, so a scene
// that is moved or added has to allow for what the earlier ones left behind. Where the model shows
// that something has happened, waitFor takes that condition; settle gives a fixed time for the
// rest, such as loading and painting. No scene checks its result: the pictures are the output.
int main(int argc, char **argv)
{
    // Set before the application object exists, so later readers find it. A value from the caller
    // wins, though an empty one counts as missing.
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    QApplication app(argc, argv);
    // Declared after the application and so destroyed before it.
    const QuelboApplicationThreadPool threadPool;
    // A temporary home with the built Helper on a socket of its own.
    StandInHelper helper;
    // A reference into the helper object, valid as long as that object lives.
    const TempHome &home = helper.home;
    const ShotSupport::Options options = ShotSupport::prepare(app);
    QuelboEmbeddedPython::shared().initializePython();
    // The places of the window this program makes, as the application fills them.
    const auto surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
    // Filled before the session receives the shared pointer and before the window is built from
    // that session.
    registerDockSurfaces(*surfaces);

    const QString project = home.path() + QStringLiteral("/Projects/weather-report");
    // The script gives the output page something of each kind: short lines, a line that looks like
    // a prompt (the mean, 75 / 5 = 15.0), one very long line, a line on stderr, and an input()
    // that holds the run until it is answered. The doubled backslash leaves the degree sign's
    // escape for Python to read.
    write(project + "/main.py",
          "import sys\n\nreadings = [12, 15, 9, 21, 18]\nfor day, value in enumerate(readings, 1):\n"
          "    print(f'day {day}: {value} \\u00b0C')\nprint('>>> mean', sum(readings) / len(readings))\n"
          "print('notes: ' + '; '.join(f'reading {i} within range' for i in range(12)))\n"
          "print('warning: day 3 was cold', file=sys.stderr)\ncity = input('City? ')\nprint('Report for', city)\n");
    // A failed start does not end the program. It goes on without a debugger factory from this
    // function.
    const bool withHelper = helper.start();
    QuelboWorkspaceServices services;
    // Without its Helper started the client reaches none.
    services.helperClient = &helper.client();
    if (withHelper) {
        services.makeDebugger = QuelboVisualDebugSession::factory(helper.client());
    }
    QuelboWorkspaceSession::Services sessionServices;
    sessionServices.surfaces = surfaces;
    sessionServices.model = services;
    auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), sessionServices);
    // Points into the session, which main holds until it returns.
    QuelboWorkspaceModel *model = &session->model();
    // The first check of the Helper has to be over before a scene runs anything, or the pictures
    // would depend on how fast it answered.
    waitFor([&] { return model->helper().helperStatusChecked; });
    auto &execution = session->execution();
    QuelboRunConfiguration configuration;
    configuration.id = QStringLiteral("main");
    configuration.name = QStringLiteral("main.py");
    configuration.scriptRelativePath = QStringLiteral("main.py");
    // The second argument is the id of the active configuration and has to match one in the list.
    workspaceParts(*model).project.projectStore().setRunConfigurations({configuration}, QStringLiteral("main"));
    // With this off, a run uses the active configuration and not the file in the selected tab.
    // Later scenes switch it on and off again.
    workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);

    workspaceParts(*model).layoutModel.setPanelSizes(216, 240, 290, 206);
    QuelboProjectWindow window(session);
    window.resize(1200, 780);
    window.show();
    settle(800);
    const QString prefix = options.prefix();
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/main.py"));
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::run);
    settle(3000);
    // Has to come before the first run, while the page is still empty.
    shot(window).save(prefix + "run-empty.png");

    // A run refused where the user pressed: the panel and the status line.
    write(project + "/README.md", "# Weather report\n");
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/README.md"));
    // The run below acts on the selected file, so the tab must have changed first; otherwise
    // main.py would run instead of being refused.
    waitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == QUrl::fromLocalFile(project + "/README.md"); });
    settle(800);
    execution.runCurrentFile();
    settle(300);
    shot(window).save(prefix + "run-refused.png");
    // Back to the script, so the next pictures show it beside its own output.
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/main.py"));
    waitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == QUrl::fromLocalFile(project + "/main.py"); });
    settle(500);

    execution.runActiveConfiguration();
    // The prompt is set once the script reaches input('City? '), so the picture shows a run that
    // is still waiting.
    waitFor([&] { return model->run().runInputPrompt.has_value(); });
    settle(500);
    shot(window).save(prefix + "run-input.png");
    // The answer goes into the model first, because submitRunInput takes no argument.
    workspaceParts(*model).runModel.setInput(QStringLiteral("Lisbon"));
    execution.submitRunInput();
    waitFor([&] { return !model->run().isRunning; });
    settle(500);
    shot(window).save(prefix + "run-finished.png");
    // A selection dragged across lines with the mouse.
    if (auto *view = window.findChild<QuelboRunOutputView *>()) {
        // The view is a scroll area, whose mouse events arrive at its viewport, so positions are
        // in viewport coordinates.
        QWidget *viewport = view->viewport();
        const QFontMetricsF metrics(view->font());
        // Turns a line and a column into a point, counting from zero and using the width of "x" as
        // the column width. For at(2, 4) that is four widths right of the margin and 2.5 line
        // heights below it, the middle of the third line. It ignores scrolling.
        const auto at = [&](double line, double column) {
            return QPointF(QuelboRunOutputView::textMargin + column * metrics.horizontalAdvance(u'x'),
                           QuelboRunOutputView::textMargin + (line + 0.5) * metrics.lineSpacing())
                .toPoint();
        };
        // Back to the top, since the points above are right only when the view is not scrolled.
        view->verticalScrollBar()->setValue(0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(2, 4));
        // The move between press and release is what makes this a drag and not two clicks.
        QTest::mouseMove(viewport, at(4, 9));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(4, 9));
        settle(300);
        shot(window).save(prefix + "run-selection.png");
    }

    // A progress counter rewrites its line with carriage returns.
    write(project + "/progress.py",
          "import time\nfor i in range(0, 101, 4):\n    print(f'\\rDownloading {i:3d}%', end='', flush=True)\n"
          "    time.sleep(0.02)\nprint()\nfor step in ('resolving', 'fetching'):\n"
          "    print(f'{step}...', end='', flush=True)\n    print(f'\\r{step} done   ')\nprint('finished')\n");
    QuelboRunConfiguration progress;
    progress.id = QStringLiteral("progress");
    progress.name = QStringLiteral("progress.py");
    progress.scriptRelativePath = QStringLiteral("progress.py");
    // Replaces the whole list, so the first configuration is passed again to keep it.
    workspaceParts(*model).project.projectStore().setRunConfigurations({configuration, progress}, QStringLiteral("progress"));
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::run);
    execution.runActiveConfiguration();
    // Waiting just for the end could succeed before the run has begun. The script makes 26 steps
    // of 0.02 seconds, over half a second, which leaves time to see it running.
    waitFor([&] { return model->run().isRunning; });
    waitFor([&] { return !model->run().isRunning; });
    settle(500);
    shot(window).save(prefix + "run-progress.png");

    // A shell in the terminal.
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::terminal);
    waitFor([&] { return workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::terminal).has_value(); });
    // The session exists before the shell has printed its prompt, so this gives it time to do so.
    settle(1500);
    // The Enter key sends a carriage return to a terminal, so commands end in \r and not \n.
    execution.terminalSessions().sendTerminalInput("ls -la\r", QuelboResultsSurface::terminal);
    settle(800);
    // The doubled backslashes leave the escapes for the shell's printf, so the colour codes arrive
    // as program output and not as typed input.
    execution.terminalSessions().sendTerminalInput("printf '\\033[32mgreen\\033[0m and plain\\n'\r", QuelboResultsSurface::terminal);
    settle(800);
    // A command longer than the terminal is wide wraps as the shell expects.
    execution.terminalSessions().sendTerminalInput("echo " + QByteArray(150, 'w').replace(10, 1, " ") + "\r", QuelboResultsSurface::terminal);
    // The command has 155 characters: "echo ", ten w, a space and 139 more w.
    settle(800);
    shot(window).save(prefix + "terminal.png");

    // The Python Console with a file loaded and its variables.
    write(project + "/stats.py", "import math\nreadings = [12, 15, 9, 21, 18]\nmean = sum(readings) / len(readings)\n"
                                 "label = 'weather'\ndef spread(values):\n    return max(values) - min(values)\n");
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/stats.py"));
    // The console scene loads the selected file, so stats.py has to be open by then.
    settle(1500);
    // Before trust the console does not start: the question, then, after
    // Don't Trust, the reason and the Trust button where the user types.
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::console);
    // A refusal text in the console's state shows that the start was held back and the question is
    // due.
    waitFor([&] { return !workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).inputRefusal.isEmpty(); });
    settle(800);
    shot(window).save(prefix + "console-untrusted-question.png");
    // Answers the question as Don't Trust would, so the next picture shows the reason in its
    // place.
    session->services().packages().answerFolderTrust(false);
    settle(800);
    shot(window).save(prefix + "console-untrusted.png");
    // The console runs only in a folder the user has trusted.
    (void)QuelboProjectTrust::trust(project);
    // Docked again now that the folder is trusted, since the earlier attempt was refused.
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::console);
    execution.console().runSelectedFileInConsole();
    waitFor([&] {
        // Both conditions are needed: variables may be listed while the file is still running, and
        // before it starts nothing is running either.
        const QuelboTerminalModeState &state = workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console);
        return !state.variables.isEmpty() && !state.executionRunning;
    });
    settle(1000);
    shot(window).save(prefix + "console.png");
    // Ends the console's interpreter before the debugging scenes start programs of their own.
    execution.console().stopPythonConsole();

    // The visual debugger paused at a breakpoint inside a function.
    write(project + "/forecast.py", "def trend(values, window=3):\n    recent = values[-window:]\n"
                                    "    average = sum(recent) / len(recent)\n    return round(average, 1)\n\n"
                                    "readings = [12, 15, 9, 21, 18]\nlabels = {'city': 'Lisbon', 'unit': 'C'}\n"
                                    "outlook = trend(readings)\nprint('outlook', outlook)\n");
    const QUrl forecast = QUrl::fromLocalFile(project + "/forecast.py");
    workspaceParts(*model).editorTabs.openFile(forecast);
    settle(1500);
    // From here on the debugger and the tools follow the selected file; the stored configurations
    // name main.py and progress.py, which these scenes do not want.
    workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(true);
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(forecast, 4);
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::debug);
    settle(500);
    execution.debugging().startDebugging();
    // The pause can be known before the variables have been fetched, so both are awaited. Starting
    // a debugger takes longer than a plain run, hence the long limit.
    waitFor([&] { return workspaceParts(*model).debugger.isPaused() && !workspaceParts(*model).debugger.variables().isEmpty(); }, 60000);
    // Evaluated in the paused frame, where recent is [9, 21, 18], so the answer is [18, 42, 36].
    execution.debugging().sendDebuggerCommand(QStringLiteral("p [v * 2 for v in recent]"));
    settle(1500);
    shot(window).save(prefix + "debug-paused.png");
    // The smallest window the layout allows: the dock is at its narrowest.
    const QSize usualSize = window.size();
    // Just the width shrinks; the height stays, so the two paused pictures can be compared.
    window.resize(window.minimumSizeHint().width(), usualSize.height());
    settle(800);
    shot(window).save(prefix + "debug-paused-narrow.png");
    window.resize(usualSize);
    settle(500);
    // Ends the paused program, which would otherwise sit at its breakpoint through the next
    // scenes.
    execution.stopExecution();
    settle(500);
    // Without the adapter's session the page shows the pdb terminal.
    shot(window).save(prefix + "debug-ready.png");

    // A child process stopped at its breakpoint: the stack names its process.
    write(project + "/fetch.py", "import subprocess, sys\n"
                                 "subprocess.run([sys.executable, 'station.py', 'Lisbon'], check=True)\n");
    write(project + "/station.py", "import sys\n\ndef reading(city):\n    samples = {'Lisbon': [18, 21, 19]}\n"
                                   "    latest = samples[city][-1]\n    return latest\n\nprint(reading(sys.argv[1]))\n");
    const QUrl station = QUrl::fromLocalFile(project + "/station.py");
    // The parent script is the one opened and debugged, while the breakpoint is in the script it
    // starts. It names station.py by a relative path, so it has to run with the project as its
    // working folder.
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/fetch.py"));
    settle(1000);
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(station, 6);
    execution.debugging().startDebugging();
    waitFor([&] {
        const auto &frames = workspaceParts(*model).debugger.frames();
        // The process on the first frame tells a stop in the child from one in the parent.
        return workspaceParts(*model).debugger.isPaused() && !frames.isEmpty() && frames.first().process && !workspaceParts(*model).debugger.variables().isEmpty();
    }, 60000);
    settle(1500);
    shot(window).save(prefix + "debug-child.png");
    execution.stopExecution();
    // The same call a second time takes the breakpoint away again.
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(station, 6);
    settle(500);

    // A debugged program asking for input, answered in the Debug tab.
    write(project + "/age.py", "age = input('Age? ')\nprint('Next year you will be', int(age) + 1)\nanswer = input('Name? ')\n");
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/age.py"));
    settle(1000);
    execution.debugging().startDebugging();
    // The prompt has to be in the output before anything is typed, or the keys would come before
    // the program asks for them.
    waitFor([&] { return workspaceParts(*model).debugger.consoleOutput().contains(QStringLiteral("Age? ")); }, 60000);
    // Found by its object name, because the window may hold other line edits.
    if (auto *input = window.findChild<QLineEdit *>(QStringLiteral("debugProgramInput"))) {
        settle(300);
        QTest::keyClicks(input, QStringLiteral("41"));
        // Return sends the answer, so the program prints 42 and goes on to its second question.
        QTest::keyClick(input, Qt::Key_Return);
        waitFor([&] { return workspaceParts(*model).debugger.consoleOutput().contains(QStringLiteral("Name? ")); });
        // No Return this time: the picture shows text being typed while the program still waits.
        QTest::keyClicks(input, QStringLiteral("Ada"));
    }
    settle(800);
    shot(window).save(prefix + "debug-input.png");
    // The program is still waiting at its second input() and would not end by itself.
    execution.stopExecution();
    settle(500);

    // A failing test shows its assertion and diff in its row.
    write(project + "/tests/test_greeting.py",
          "def greet(name):\n    return 'Hello, ' + name.upper()\n\n\ndef test_greet():\n    assert greet('Ada') == 'Hello, Ada'\n\n\n"
          "def test_length():\n    assert len(greet('Bo')) == 9\n");
    // One test fails and one passes: greet('Ada') gives 'Hello, ADA', while 'Hello, BO' has the
    // expected nine characters.
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::tests);
    execution.tools().runAllTests();
    // Not running is also true before the tests start, so the results must be there as well.
    waitFor([&] { return !model->results().testsRunning && !model->results().testResults.isEmpty(); }, 60000);
    settle(800);
    shot(window).save(prefix + "tests-failures.png");
    // Removed so that the coverage run below does not include the failing test.
    QFile::remove(project + "/tests/test_greeting.py");
    // The shell from the terminal scene has been running until here.
    execution.terminalSessions().stopTerminalSession(QuelboResultsSurface::terminal);
    settle(500);

    // Coverage of the project's tests, then a profile of the outlook.
    write(project + "/outlook.py",
          "import json\nimport statistics\n\n\ndef parse(lines):\n    return [json.loads(line) for line in lines]\n\n\n"
          "def smooth(values, window=3):\n    out = []\n    for i in range(len(values)):\n"
          "        part = values[max(0, i - window + 1): i + 1]\n        out.append(sum(part) / len(part))\n    return out\n\n\n"
          "def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)\n\n\n"
          "def forecast(days):\n    records = parse(json.dumps({'day': d, 'temp': 10 + (d * 7) % 13}) for d in range(days))\n"
          "    temps = smooth([r['temp'] for r in records])\n    return statistics.mean(temps), fib(18)\n\n\n"
          "if __name__ == '__main__':\n    mean, check = forecast(20000)\n    print(f'mean {mean:.2f} check {check}')\n");
    // The tests call smooth and fib but not parse or forecast, so the coverage has both reached
    // and missed lines to show. smooth([3, 3, 3]) averages 3/1, 6/2 and 9/3, which compares equal
    // to the input; fib(10) is 55.
    write(project + "/tests/test_outlook.py",
          "from outlook import fib, smooth\n\n\ndef test_smooth():\n    assert smooth([3, 3, 3]) == [3, 3, 3]\n\n\n"
          "def test_fib():\n    assert fib(10) == 55\n");
    // The new files were written straight to disk and not through the model, so it is asked to
    // read the folder again.
    model->refreshProjectTree();
    settle(800);
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::coverage);
    settle(800);
    shot(window).save(prefix + "coverage-empty.png");
    execution.tools().runCoverage();
    // This waits just for the flag to clear, so it relies on runCoverage raising it before it
    // returns. The profiler's wait below works the same way.
    waitFor([&] { return !model->results().coverageRunning; });
    settle(800);
    shot(window).save(prefix + "coverage.png");

    // The profiler runs the selected file's configuration.
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/outlook.py"));
    // The setting from the debugging scenes is still on, so outlook.py must be the selected file
    // before the profiler starts. Its main block handles 20000 records and the recursive fib(18),
    // which gives the profile several functions with real time in them.
    settle(1000);
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::profiler);
    settle(800);
    shot(window).save(prefix + "profiler-empty.png");
    execution.tools().runProfiler();
    waitFor([&] { return !model->results().profilerRunning; });
    settle(800);
    shot(window).save(prefix + "profiler.png");

    // A program that asks for a name and then crashes, run while another tab
    // holds an unsaved edit: the run ends with the signal, the window and
    // the edit stay.
    QuelboEditorSettings settings = QuelboEditorSettingsStore::shared().settings();
    // With automatic saving on, the edit below could be written to disk and the tab would no
    // longer be unsaved in the picture.
    settings.autoSave = false;
    QuelboEditorSettingsStore::shared().setSettings(settings);
    write(project + "/crash.py", "name = input('Name? ')\nprint('Hello', name, flush=True)\nimport ctypes\nctypes.string_at(0)\n");
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/crash.py"));
    settle(800);
    // Opened last, so main.py is the selected tab and receives the edit, while crash.py stays open
    // beside it.
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/main.py"));
    settle(1500);
    // Typed into the editor page, as the user would.
    if (auto *editor = window.findChild<QuelboACEWebView *>()) {
        // The doubled backslashes leave \n for JavaScript to read. The final 1 puts the cursor at
        // the end instead of selecting the new text.
        auto typed = editor->coordinator()->evaluate(
            QStringLiteral("ace.edit('editor').setValue(\"import sys\\n\\n# an edit not saved yet\\n\", 1)"));
        // The page finishing its script does not mean the model has heard of the change, so the
        // unsaved mark is awaited too.
        waitFor([&] { return typed.isFinished() && workspaceParts(*model).documentState.isDirty(); });
    }
    QuelboRunConfiguration crash;
    crash.id = QStringLiteral("crash");
    crash.name = QStringLiteral("crash.py");
    crash.scriptRelativePath = QStringLiteral("crash.py");
    workspaceParts(*model).project.projectStore().setRunConfigurations({crash}, crash.id);
    // Switched off again: main.py is the selected file, and following it would run that script
    // instead of crash.py.
    workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::run);
    execution.runActiveConfiguration();
    waitFor([&] { return model->run().runInputPrompt.has_value(); });
    workspaceParts(*model).runModel.setInput(QStringLiteral("Ada"));
    // The script greets the name and then reads memory at address zero, which kills its process.
    // Its print flushes, because text still in Python's buffer would be lost with the process.
    execution.submitRunInput();
    // The same flag clears for a crash as for a normal end, so a run that died does not need a
    // wait of its own.
    waitFor([&] { return !model->run().isRunning; });
    settle(800);
    shot(window).save(prefix + "run-crashed-unsaved-tab.png");
    // Locals go in reverse order of declaration: the window first, then main's hold on the
    // session, and the helper with its temporary home after both.
    return 0;
}
