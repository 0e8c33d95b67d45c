// The project overview in its main states, over snapshots the project store
// builds of temporary project folders.
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/views/QuelboProjectInterpreterOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewFooter.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectHealthOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectTaskOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectProblemsOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectRunOverviewView.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "tests/support/ShotSupport.h"

#include <QPushButton>
#include <QScrollBar>

#include <cstdio>

using ShotSupport::settle;
using ShotSupport::write;

namespace {

// Failed checks add up here and don't stop the program, so one failing state still leaves the
// shots and checks of the later states. main turns any count above zero into exit status 1.
int failures = 0;

void check(bool ok, const QString &what)
{
    // qPrintable points into a temporary that lives until this statement ends, so its result must
    // not be kept in a variable. The flush puts the line out even if a later step crashes.
    std::printf("CHECK %s: %s\n", ok ? "ok" : "FAILED", qPrintable(what));
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// Both members are callables with fixed answers, so what a snapshot takes from them doesn't vary
// with the Python on the machine.
const QuelboProjectStore::EmbeddedRuntime embedded{[] { return QStringList{"pip", "setuptools"}; },
                                                   [] { return QString("Python 3.11.2"); }};

QuelboProjectStore::HelperStatus connectedHelper()
{
    QuelboProjectStore::HelperStatus status;
    status.ok = true;
    status.authenticated = true;
    status.version = QString("1.4.0");
    return status;
}

// The reply succeeds either way: ok stays true and the paths are filled even when exists is false.
// What a missing folder lacks is the version, the packages and the variables, which keep their
// defaults. For a root of /tmp/p the interpreter is /tmp/p/.venv/bin/python in both cases.
QuelboProjectStore::ProjectEnvironment venvReply(const QString &root, bool exists)
{
    QuelboProjectStore::ProjectEnvironment e;
    e.ok = true;
    e.projectPath = root;
    e.pythonExecutable = root + "/.venv/bin/python";
    e.virtualEnvironment = root + "/.venv";
    e.venvExists = exists;
    if (exists) {
        e.pythonVersion = QString("3.12.1");
        e.installedPackages = QStringList{"requests", "rich", "pytest", "ruff", "mypy", "pyright"};
        e.runEnvironmentVariables = QMap<QString, QString>{{"APP_ENV", "development"}, {"LOG_LEVEL", "debug"}};
    }
    return e;
}

// A small application: a pyproject with its requirement, a package, tests
// and a Makefile.
QString makeProject(const QString &home)
{
    const QString root = home + "/code/weather-station";
    write(root + "/pyproject.toml", "[project]\nname = \"weather-station\"\nrequires-python = \">=3.10\"\n"
                                    "dependencies = [\"requests>=2\", \"rich\"]\n\n[tool.ruff]\nline-length = 100\n");
    write(root + "/requirements.txt", "requests>=2\nrich\n");
    write(root + "/weather/__init__.py", "");
    write(root + "/weather/__main__.py", "print('weather')\n");
    write(root + "/tests/test_station.py", "def test_ok():\n    assert True\n");
    write(root + "/Makefile", "test:\n\tpytest\n");
    write(root + "/.env", "APP_ENV=development\n");
    write(root + "/.git/HEAD", "ref: refs/heads/main\n");
    return root;
}

// Fields other than these two keep their defaults; the Helper and refusal states in main set
// helperStart or needs on the returned value before they show it. An empty snapshot gives the
// loading state.
QuelboProjectOverviewValue valueOf(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity)
{
    QuelboProjectOverviewValue value;
    value.snapshot = snapshot;
    value.activity = activity;
    return value;
}

// A hand-made result, with no tool run. Its parts have to agree with each other: the preview's 3
// errors, 1 warning and 1 information are diagnostics 1, 2 and 5, then 3, then 4. main expects
// five problem rows from it, so a diagnostic added here changes that check too.
QuelboProjectTaskRecord analyzeResult(const QString &root)
{
    QuelboProjectTaskRecord r;
    r.task = QuelboProjectTask::analyze;
    r.ok = false;
    r.exitCode = 1;
    r.finishedAt = QDateTime::currentDateTime();
    r.duration = 3.42;
    r.pythonExecutable = root + "/.venv/bin/python";
    r.arguments = QStringList{"-m", "pyright", "--outputjson", "."};
    r.commandLine = root + "/.venv/bin/python -m pyright --outputjson .";
    r.stdoutPreview = QString("3 errors, 1 warning, 1 information\nCompleted in 3.4sec");
    const auto diagnostic = [&](const QString &id, const QString &relative, int line, const QString &severity, const QString &message,
                                const QString &rule) {
        // The fields are filled by position, so their order must follow the struct's. For id 1 the
        // path is root + "/weather/__main__.py", followed by the same path without the root. These
        // paths needn't exist: makeProject writes no weather/forecast.py.
        return QuelboProjectDiagnostic{id, root + "/" + relative, relative, line, 9, severity, message, rule};
    };
    r.diagnostics = QList<QuelboProjectDiagnostic>{
        diagnostic("1", "weather/__main__.py", 12, "error", "\"fetch\" is not defined", "reportUndefinedVariable"),
        diagnostic("2", "weather/sensors/humidity_and_temperature_readers.py", 48, "error",
                   "Argument of type \"str | None\" cannot be assigned to parameter \"station\" of type \"str\"",
                   "reportArgumentType"),
        diagnostic("3", "weather/forecast.py", 7, "warning", "Import \"numpy\" could not be resolved", "reportMissingImports"),
        diagnostic("4", "tests/test_station.py", 3, "information", "Variable \"unused\" is not accessed", ""),
        diagnostic("5", "weather/forecast.py", 30, "error", "Object of type \"None\" is not subscriptable", "reportOptionalSubscript"),
    };
    return r;
}

} // namespace

// One view goes through all the states in turn, so the scroll position and size left by one state
// carry over to the next unless a step sets them again.
int main(int argc, char **argv)
{
    ShotSupport::Program program(argc, argv);
    const QString out = program.options.prefix();
    const QString root = makeProject(program.home.path());

    QuelboProjectStore store(root, false);
    // Set before the first snapshot, since all three snapshots below are taken from this store and
    // are meant to be of a project that uses its own .venv.
    store.project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    const QuelboProjectSnapshot missing = store.snapshot(connectedHelper(), venvReply(root, false), embedded);
    QuelboProjectSnapshot ready = store.snapshot(connectedHelper(), venvReply(root, true), embedded);
    // The result goes into this copy and not into the store, so neither missing nor the later away
    // snapshot gets it from here.
    ready.lastTaskResult = analyzeResult(root);

    QuelboProjectOverviewView view;
    view.setWindowTitle("Project Overview");
    view.resize(680, 900);
    view.show();

    const auto grab = [&](const QString &name) {
        settle(200);
        view.grab().save(out + name + ".png");
    };
    const auto scrollTo = [&](QWidget *section) {
        // Leaves a gap of 8 above the section: one at y 300 scrolls to 292. The scroll bar keeps
        // the value within its range, so a section near the end may stay lower in the window.
        view.scrollView()->verticalScrollBar()->setValue(section->y() - 8);
    };

    view.setValue(valueOf(std::nullopt, {}));
    grab("overview-loading");
    check(view.footer()->shownItems().size() == 3, "loading: Open Project, Refresh and Settings");

    view.setValue(valueOf(missing, {}));
    grab("overview-venv-missing");
    // isHidden tells whether the button itself was hidden, whatever the state of its parents, so
    // the check doesn't depend on the window being on screen.
    check(!view.footer()->button(QuelboProjectOverviewFooter::Item::createVirtualEnvironment)->isHidden(),
          "missing .venv: Create .venv is offered");
    scrollTo(view.runSection());
    grab("overview-venv-missing-run");

    view.setValue(valueOf(ready, {}));
    // The step before left the view at the run section; without this the shot would start there.
    view.scrollView()->verticalScrollBar()->setValue(0);
    grab("overview-ready");
    scrollTo(view.interpreterSection());
    grab("overview-ready-interpreter");
    scrollTo(view.taskSection());
    grab("overview-ready-tasks");
    check(view.problemsSection()->diagnosticRows().size() == 5, "ready: five problems listed");

    // The activity is laid over the same ready snapshot, and no run configuration is started.
    QuelboProjectStatusActivity running;
    running.isRunningRunConfiguration = true;
    view.setValue(valueOf(ready, running));
    scrollTo(view.runSection());
    grab("overview-running");
    check(view.runSection()->runButton()->text() == "Running" && !view.runSection()->stopButton()->isHidden(),
          "running: Run reads Running and Stop shows");

    // The project set to its .venv while the Helper is away: the finding
    // offers to start it, then says how the start went.
    const QuelboProjectSnapshot away = store.snapshot(std::nullopt, std::nullopt, embedded);
    QuelboProjectOverviewValue waiting = valueOf(away, {});
    waiting.helperStart.installed = true;
    view.setValue(waiting);
    scrollTo(view.healthSection());
    grab("overview-helper-away");
    check(view.healthSection()->helperButton()->text() == "Start Quelbo Helper", "Helper away: Start Quelbo Helper is offered");
    // installed stays true from the step before, so the two shots differ by the failure text
    // alone. The view isn't scrolled again here.
    waiting.helperStart.failure = QString("Quelbo Helper did not start. Set it up again to repair it, then the project uses its .venv.");
    view.setValue(waiting);
    grab("overview-helper-failed");

    // Test held back by what the run side would refuse it for.
    QuelboProjectOverviewValue refused = valueOf(ready, {});
    QuelboProjectNeedCheck needs;
    needs.helperAvailable = true;
    needs.snapshot = ready;
    // The status is put in place first because the next line reaches through it, which an empty
    // optional doesn't allow. needs.snapshot is a copy, so ready keeps its own status for the last
    // shot.
    needs.snapshot->dependencyStatus = QuelboDependencyStatus{};
    needs.snapshot->dependencyStatus->missingDependencies = {"flask", "requests"};
    // Each capability is reported as present, which leaves the two missing packages as the reason
    // to hold the test task back.
    needs.toolchainHas = [](QuelboToolchainCapability) { return true; };
    refused.needs = needs;
    view.setValue(refused);
    scrollTo(view.taskSection());
    grab("overview-tasks-refused");
    check(!view.taskSection()->taskButton(QuelboProjectTask::test)->isEnabled() && !view.taskSection()->refusalText().isEmpty(),
          "refused tasks: disabled, and the reason beside them");

    view.resize(560, 420);
    view.setValue(valueOf(ready, running));
    view.scrollView()->verticalScrollBar()->setValue(0);
    grab("overview-smallest");
    // Qt doesn't let a window shrink below its minimum size, so this fails as soon as the content
    // asks for more than 560 by 420. It's tried with the full snapshot and a run under way.
    check(view.width() == 560 && view.height() == 420, "the smallest window is 560 by 420");

    return failures == 0 ? 0 : 1;
}
