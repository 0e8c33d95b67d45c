// The project overview of a project window, used as a user does: the walk
// from View ▸ Project Overview to the Helper set-up.
#include "apps/quelbo/helper_setup/views/QuelboHelperOnboardingDialog.h"
#include "apps/quelbo/helper_setup/views/QuelboHelperSetupRegistration.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusActionSection.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusIconButton.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusInfoSection.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusLabel.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusStripView.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusTaskButtons.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewContent.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewSection.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewWindow.h"
#include "apps/quelbo/project/views/QuelboProjectSummaryOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectTaskOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectStatusHost.h"
#include "apps/quelbo/project/views/QuelboProjectViewsRegistration.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "apps/quelbo/shell/menus/QuelboApplicationCommands.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "apps/quelbo/workspace/window/QuelboStatusBar.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "tests/apps/helper/StandInHelper.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "tests/support/ShotSupport.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QProcessEnvironment>

#include <cstdio>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::shot;
using ShotSupport::waitFor;
using ShotSupport::write;

namespace {

// The walk goes on after a failed check, so one run can report several. main ends early with
// status 1 in two places, where the pointer the next steps need is null.
int failures = 0;

void check(bool ok, const QString &what)
{
    std::printf("CHECK %s: %s\n", ok ? "ok" : "FAILED", qPrintable(what));
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// The labels the strip shows at the moment of the call, joined into one line; main uses the text
// both for a check and for that check's message.
QString labels(QuelboProjectOverviewWindow &overview)
{
    QStringList values;
    for (const auto *label : overview.strip()->infoSection()->shownLabels())
        values << label->value();
    return values.join(QStringLiteral(" | "));
}

// The rows of an overview section as "title: value" lines.
QString rowsText(const QuelboProjectOverviewRows *rows)
{
    QStringList lines;
    // The colon stands between title and value, so a title "Build" with a value "OK" would read
    // "Build: OK". A search for "Build OK", as main makes, needs the two words together inside one
    // title or one value.
    for (const QuelboProjectOverviewRow &row : rows->rows())
        lines << row.title + QStringLiteral(": ") + row.value;
    return lines.join(QStringLiteral(" / "));
}

// Compares the whole text, so ".venv" doesn't match "Create .venv"; main relies on this to tell
// the two apart. The menu is read at each call and submenus aren't entered. The result is null
// when no entry has the title, and main looks entries up again after a state change instead of
// keeping old pointers.
QAction *moreAction(QuelboProjectOverviewWindow &overview, const QString &title)
{
    for (QAction *action : overview.strip()->actionSection()->moreActionsMenu()->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Closes the message boxes found at any depth below owner. A closed box can still be among the
// children, hence the test for visibility before its text is taken. With several visible boxes the
// last one found gives the text; with none, text keeps what it held before the call.
void closeAlerts(QWidget *owner, QString *text = nullptr)
{
    for (QMessageBox *box : owner->findChildren<QMessageBox *>()) {
        if (text && box->isVisible())
            *text = box->informativeText();
        box->close();
    }
    settle(100);
}

} // namespace

int main(int argc, char **argv)
{
    // A value set by the caller wins; unset and empty both lead to the build folder's
    // share/quelbo. This is done before the application and the Python runtime are set up.
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    QApplication app(argc, argv);
    const QuelboApplicationThreadPool threadPool;
    StandInHelper helper;
    const ShotSupport::Options options = ShotSupport::prepare(app);
    QuelboEmbeddedPython::shared().initializePython();
    // The places of the window this program makes, as the application fills them.
    QuelboHelperUpdates helperUpdates(helper.client());
    // The factories are filled before the session is made, since the session gets them through its
    // services. helperUpdates is declared above them and is therefore destroyed after them, the
    // session and the window.
    const auto surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
    registerProjectViews(*surfaces);
    registerHelperSetup(*surfaces, helperUpdates);
    const QString prefix = options.prefix();

    const QString project = helper.home.path() + QStringLiteral("/Projects/word-count");
    write(project + "/requirements.txt", "quelbo-demo==1.0\n");
    write(project + "/main.py", "import sys\n\n\ndef count(text):\n    return len(text.split())\n\n\nprint(count(sys.stdin.read()))\n");
    write(project + "/test_main.py", "from main import count\n\n\ndef test_count():\n    assert count('a b') == 2\n");
    // No package index is reachable here: pip reads a folder holding the
    // project's one dependency as a wheel, and finds none of the editor tools.
    const QString noWheels = helper.home.path() + QStringLiteral("/wheels");
    QDir().mkpath(noWheels);
    {
        // The folder name inside the wheel has an underscore where requirements.txt has a hyphen;
        // pip treats the two spellings as the same project. arg() puts this name in place of each
        // %1 in the script.
        const QString info = QStringLiteral("quelbo_demo-1.0.dist-info");
        QProcess python;
        // QProcess starts the program without a shell, so the script needs no shell quoting. After
        // -c, the next argument is sys.argv[1], here the wheels folder. RECORD lists each file
        // with its SHA-256 hash in unpadded URL-safe base64 and its size, while its own entry
        // leaves both empty, as the wheel format wants.
        python.start(QStringLiteral("python3.11"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, zipfile, base64, hashlib\n"
                                     "files = {'quelbo_demo/__init__.py': 'VERSION = \\'1.0\\'\\n',\n"
                                     " '%1/METADATA': 'Metadata-Version: 2.1\\nName: quelbo-demo\\nVersion: 1.0\\n',\n"
                                     " '%1/WHEEL': 'Wheel-Version: 1.0\\nGenerator: walk\\nRoot-Is-Purelib: true\\nTag: py3-none-any\\n'}\n"
                                     "record = [n + ',sha256=' + base64.urlsafe_b64encode(hashlib.sha256(t.encode()).digest()).rstrip(b'=').decode() + ',' + str(len(t.encode())) for n, t in files.items()]\n"
                                     "files['%1/RECORD'] = '\\n'.join(record + ['%1/RECORD,,']) + '\\n'\n"
                                     "with zipfile.ZipFile(sys.argv[1] + '/quelbo_demo-1.0-py3-none-any.whl', 'w') as wheel:\n"
                                     "    [wheel.writestr(n, t) for n, t in files.items()]\n")
                          .arg(info),
                      noWheels});
        python.waitForFinished(30000);
        // Looks for the file itself, so a Python that can't be started, a script that fails and
        // one that runs out of time all show up here, before pip would miss the wheel.
        check(QFileInfo::exists(noWheels + "/quelbo_demo-1.0-py3-none-any.whl"), "the dependency's wheel is ready");
    }
    // Starts from this program's own environment, so that PATH and the rest stay, and adds the two
    // variables pip reads as its no-index and find-links options. They must be set before
    // helper.start(), because a process takes its environment when it starts; the pip it runs
    // later then inherits them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PIP_FIND_LINKS"), noWheels);
    helper.process().setProcessEnvironment(environment);
    check(helper.start(), "the stand-in Helper starts");
    (void)QuelboProjectTrust::trust(project);

    QuelboWorkspaceSession::Services services;
    services.surfaces = surfaces;
    // The session gets the address of the client. helper is declared near the top of main and is
    // destroyed after the session and the window, so the pointer stays valid for as long as they
    // use it.
    services.model.helperClient = &helper.client();
    services.model.makeDebugger = QuelboVisualDebugSession::factory(helper.client());
    auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), services);
    QuelboWorkspaceModel *model = &session->model();
    // The project runs in its own .venv, which the Helper makes.
    workspaceParts(*model).project.projectStore().project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    // Saves the mode before the window is made, so the project on disk says .venv as well as the
    // one in memory.
    workspaceParts(*model).project.projectStore().save();
    // Waits for the first Helper check before the window and its commands exist, so the walk
    // doesn't begin with the Helper's state still unknown.
    waitFor([&] { return model->helper().helperStatusChecked; });
    QuelboProjectWindow window(session);
    QuelboApplicationCommands *commands = QuelboApplicationCommands::install(&window, session.get(), nullptr);
    window.resize(1200, 780);
    window.show();
    settle(1500);

    // View ▸ Project Overview.
    QAction *item = commands->item({QStringLiteral("View"), QStringLiteral("Project Overview")});
    check(item && item->isEnabled(), "View has Project Overview");
    // Without the item there is nothing to trigger and the rest of the walk has no way in, so it
    // ends here instead of using a null pointer.
    if (!item)
        return 1;
    item->trigger();
    QuelboProjectStatusHost &host = QuelboProjectStatusHost::ofProjectWindow(&window, *session);
    QuelboProjectOverviewWindow *overview = host.overviewWindow();
    check(overview && overview->isVisible(), "the overview window opens");
    if (!overview)
        return 1;
    // Both conditions are needed. Before the first refresh ends there may be no snapshot at all,
    // and a snapshot can be present while a newer one is still being made.
    waitFor([&] { return host.controller().snapshot().has_value() && !host.controller().isRefreshing(); });
    check(overview->windowTitle() == QStringLiteral("Project Overview") && overview->parentWidget() == &window,
          "titled Project Overview, above its project window");
    settle(400);
    const auto &snapshot = host.controller().snapshot();
    // The second part matters as much as the first: the walk goes on to create the .venv from this
    // window, so the snapshot has to say both that it's missing and that it can be made.
    check(snapshot && !snapshot->virtualEnvironmentExists && snapshot->canCreateVirtualEnvironment,
          "the strip knows the .venv is missing");
    check(labels(*overview).contains(QStringLiteral("Interpreter")), "labels: " + labels(*overview));
    shot(*overview).save(prefix + "overview-venv-missing.png");

    // The status bar's project summary brings the same window forward.
    overview->lower();
    auto *summary = window.workspaceView()->statusBar()->projectSummaryButton();
    check(summary && summary->isVisible(), "the status bar shows the project summary");
    summary->click();
    settle(200);
    // Comparing pointers shows that the click brought back the window already open and didn't make
    // a second one.
    check(host.overviewWindow() == overview, "the status bar opens the same overview window");
    shot(window).save(prefix + "overview-project-window.png");

    // More Project Actions ▸ Create .venv.
    QAction *create = moreAction(*overview, QStringLiteral("Create .venv"));
    check(create && create->isEnabled(), "More Project Actions offers Create .venv");
    if (create)
        create->trigger();
    // Read straight after the trigger, with no settling in between, so the activity has to be set
    // by the time trigger() returns. The shot below then shows the creation under way.
    check(host.controller().activity().isCreatingVirtualEnvironment, "creating shows as under way");
    settle(300);
    shot(*overview).save(prefix + "overview-creating.png");
    waitFor([&] { return !host.controller().activity().isCreatingVirtualEnvironment; }, 300000);
    // Follows the wait for the creation itself, because the checks below read the snapshot that
    // the refresh brings. Checked earlier, it could still describe the project without its .venv.
    waitFor([&] { return !host.controller().isRefreshing(); });
    settle(300);
    QString alert;
    closeAlerts(overview, &alert);
    std::printf("NOTE the creation reported: %s\n", qPrintable(alert));
    // The outcome is checked from the bottom up: the file on disk, then the controller's snapshot,
    // then the menu entry, then the value the overview was given. The first one that fails tells
    // at which stage the news was lost.
    check(QFileInfo::exists(project + "/.venv/bin/python"), "the .venv exists");
    check(host.controller().snapshot()->virtualEnvironmentExists, "the strip and the summary know the .venv");
    check(moreAction(*overview, QStringLiteral(".venv")) != nullptr, "More Project Actions offers .venv");
    std::printf("NOTE the summary: %s\n", qPrintable(rowsText(overview->overview()->summarySection()->rows())));
    check(overview->overview()->value().snapshot && overview->overview()->value().snapshot->virtualEnvironmentExists,
          "the overview below the strip shows the same snapshot");
    shot(*overview).save(prefix + "overview-venv-created.png");

    // More Project Actions ▸ Install Dependencies.
    QAction *install = moreAction(*overview, QStringLiteral("Install Dependencies"));
    check(install && install->isEnabled(), "More Project Actions offers Install Dependencies");
    if (install)
        install->trigger();
    check(host.controller().activity().isInstallingProjectDependencies, "installing shows as under way");
    waitFor([&] { return !host.controller().activity().isInstallingProjectDependencies; }, 300000);
    waitFor([&] { return !host.controller().isRefreshing(); });
    settle(300);
    closeAlerts(overview, &alert);
    std::printf("NOTE the install reported: %s\n", qPrintable(alert));
    const auto &packages = host.controller().snapshot()->dependencyStatus;
    // The status is optional, and an absent one fails the check: nothing known about the packages
    // isn't taken as nothing missing.
    check(packages && packages->missingDependencies.isEmpty(), "the declared dependency is installed");
    // The window reads its environment again before it runs anything.
    workspaceParts(*model).helperStatus.invalidateStatus();
    session->execution().refreshPackages();
    settle(1500);
    shot(*overview).save(prefix + "overview-dependencies-installed.png");

    // Test: without pytest in the .venv the strip says why; Build runs.
    auto *tasks = overview->strip()->actionSection()->taskButtons();
    // The .venv can't have pytest: the project doesn't declare it, and pip sees nothing but the
    // wheels folder, which holds quelbo-demo alone. The tooltip is added to the message so that
    // the output shows the reason given.
    check(!tasks->entry(QuelboProjectTask::test)->isEnabled(), "Test waits for pytest: " + tasks->toolTip());
    // Asks the host directly, since triggering a disabled action does nothing. The message that
    // comes back goes to the output with its line breaks turned into " / ", so the note stays on
    // one line.
    host.runProjectTask(QuelboProjectTask::test);
    std::printf("NOTE the test task: %s\n", qPrintable(QString(host.lastErrorMessage()).replace(u'\n', QStringLiteral(" / "))));
    closeAlerts(overview);
    check(tasks->entry(QuelboProjectTask::compile)->isEnabled(), "Build can start: " + tasks->toolTip());
    tasks->entry(QuelboProjectTask::compile)->trigger();
    std::printf("NOTE after Build: %s\n", qPrintable(model->run().output.left(300)));
    // runningProjectTask is optional, so comparing it with compile is false when no task runs as
    // well as when another one does. The wait further down uses the empty state as the sign that
    // the task has ended.
    check(host.controller().activity().runningProjectTask == QuelboProjectTask::compile, "Build runs from the strip");
    // A short pause: long enough for the window to repaint, while a longer one would risk a shot
    // taken after the task has ended.
    settle(150);
    shot(*overview).save(prefix + "overview-task-running.png");
    waitFor([&] { return !host.controller().activity().runningProjectTask; }, 120000);
    waitFor([&] { return !host.controller().isRefreshing(); });
    settle(400);
    const auto &record = model->projectStore().project.lastTaskResult;
    // The result is followed through three holders: the project in the model's store, the
    // controller's snapshot and the rows of the tasks section. The waits for the task and for the
    // refresh come first because the last two are filled by the refresh.
    check(record && record->task == QuelboProjectTask::compile, "the task's result is the project's last");
    check(host.controller().snapshot()->lastTaskResult.has_value(), "the overview's snapshot carries the result");
    const QString result = rowsText(overview->overview()->taskSection()->resultRows());
    std::printf("NOTE the tasks section: %s\n", qPrintable(result));
    check(result.contains(QStringLiteral("Build OK")), "the tasks section shows the Build result");
    check(model->layout().resultsSurface == QuelboResultsSurface::run && !model->run().output.isEmpty(),
          "the results dock shows the task's run");
    shot(*overview).save(prefix + "overview-task-done.png");
    // Scrolls no further than it takes to bring the section into view, with no margin. The scroll
    // bar goes back to the top afterwards, so the shots of the stopped Helper start there.
    overview->overview()->scrollView()->ensureWidgetVisible(overview->overview()->taskSection(), 0, 0);
    settle(200);
    shot(*overview).save(prefix + "overview-task-section.png");
    overview->overview()->scrollView()->verticalScrollBar()->setValue(0);
    shot(window).save(prefix + "overview-results-dock.png");

    // The Helper stops: the strip offers it again and the set-up opens from it.
    helper.stop();
    overview->strip()->actionSection()->refreshButton()->click();
    // The wait names helperAvailable because the old snapshot, taken with the Helper running, is
    // still there right after the click. Waiting for the refresh flag alone could end on that one.
    waitFor([&] { return host.controller().snapshot() && !host.controller().snapshot()->helperAvailable && !host.controller().isRefreshing(); });
    settle(300);
    shot(*overview).save(prefix + "overview-helper-stopped.png");
    QAction *create2 = moreAction(*overview, QStringLiteral("Create .venv"));
    // Looked up after the refresh, as the menu's entries depend on the snapshot. Create .venv is
    // looked up for the note alone; Get Helper is what the walk needs.
    QAction *getHelper = moreAction(*overview, QStringLiteral("Get Helper"));
    std::printf("NOTE More Project Actions without the Helper: %s%s\n", create2 ? "Create .venv " : "", getHelper ? "Get Helper" : "");
    // The saved .venv mode falls back to the embedded interpreter without the
    // Helper, and the project still asks for the Helper it was set up for.
    check(getHelper != nullptr, "More Project Actions offers Get Helper while the .venv project has no Helper");
    if (getHelper)
        getHelper->trigger();
    // The cast gives null both when there is no dialog and when it is of another type, so the one
    // check below covers the two cases.
    auto *onboarding = qobject_cast<QuelboHelperOnboardingDialog *>(host.helperOnboardingDialog());
    check(onboarding != nullptr, "the Helper set-up opens from Get Helper");
    if (onboarding) {
        check(onboarding->windowTitle() == QStringLiteral("Project Setup"), "titled Project Setup");
        settle(800);
        shot(*onboarding).save(prefix + "overview-helper-setup.png");
        // Closes the dialog as a cancel would, so the walk ends without going through the set-up.
        onboarding->reject();
    }
    settle(300);
    std::printf("%s\n", failures ? "FAILED" : "ALL OK");
    return failures ? 1 : 0;
}
