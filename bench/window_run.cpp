// links: quelbo_shell quelbo_test_support Qt6::Widgets Qt6::Test
// Run Current File in a real project window, a timed harness run by hand
// (build/bench/bench_window_run): a program printing 1,000,000 short lines,
// opened in the window and run through the window's Run command, from the
// command until the run has ended and the window's run output shows the last
// line (painted), next to `/usr/bin/python3.11 lines.py > /dev/null` in the
// same run, three passes each, interleaved. The window's Helper is the real
// quelbo-helper on a socket of the temporary home, so a program without
// input() runs there. While the program runs a 1 ms probe timer measures the
// longest time the window's event loop went without turning.
// Goals: within 3 times the plain program, the longest block under 50 ms.
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/shell/ProjectWindowManager.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/shell/menus/QuelboApplicationCommands.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/project/QuelboProjectCatalogStore.h"
#include "apps/quelbo/project/QuelboProjectStorage.h"
#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "apps/quelbo/workspace/dock/QuelboRunOutputView.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include "PythonSubprocess.h"
#include "TimedApplication.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

const char *const script = "for i in range(1000000):\n    print('line', i)\n";
const QString lastLine = QStringLiteral("line 999999");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QuelboRunOutputView *shownRunOutput(QuelboProjectWindow &window)
{
    for (QuelboRunOutputView *view : window.findChildren<QuelboRunOutputView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

bool showsLastLine(const QuelboRunOutputView &view)
{
    const QuelboRunLineStore &lines = view.lines();
    for (qint64 line = lines.lastLine(); line >= std::max(lines.firstLine(), lines.lastLine() - 2); --line)
        if (lines.text(line) == lastLine)
            return true;
    return false;
}


struct Pass {
    double seconds = 0;
    double longestBlockMs = 0;
    bool throughHelper = false;
    bool complete = false;
};

// Triggers Run Current File and turns the event loop until the window shows
// the end of the run, measuring the longest gap between two turns.
Pass runInWindow(QuelboProjectWindow &window, QAction &runCurrentFile)
{
    QuelboWorkspaceModel &model = window.model();
    Pass pass;
    QEventLoop loop;
    QElapsedTimer sinceTurn, clock;
    qint64 longest = 0;
    bool started = false;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
        started = started || model.run().isRunning;
        pass.throughHelper = pass.throughHelper || model.helperClient().activeRunStreamID().has_value();
        QuelboRunOutputView *view = shownRunOutput(window);
        if (started && !model.run().isRunning && view && !view->isCatchingUp() && showsLastLine(*view)) {
            view->viewport()->repaint();
            pass.complete = true;
            loop.quit();
        } else if (clock.elapsed() > 300000) {
            loop.quit();
        }
    });
    clock.start();
    runCurrentFile.trigger();
    sinceTurn.start();
    probe.start();
    loop.exec();
    pass.seconds = double(clock.nsecsElapsed()) / 1e9;
    pass.longestBlockMs = double(longest) / 1e6;
    return pass;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PythonSubprocess::captureBaselineEnvironment();
    TimedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quelbo"));
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");

    TempHome home;
    QuelboSettingsStore::standard().reload();
    QuelboAppFolders::resetState();
    const QString support = home.path() + "/support";
    QDir().mkpath(support + "/Bookmark");
    QDir().mkpath(support + "/Projects");
    QuelboAppFolders::appSupportFolderURL = QUrl::fromLocalFile(support + "/");
    QuelboAppFolders::bookmarkFolderURL = QUrl::fromLocalFile(support + "/Bookmark/");
    QuelboAppFolders::projectsFolderURL = QUrl::fromLocalFile(support + "/Projects/");
    QuelboProjectCatalogStore catalog(QuelboProjectStorage::projectsFolder(), QuelboProjectStorage::bookmarkAccess());
    QuelboRecentProjectStore recent(catalog);
    // The native editor: the web engine's page takes long to come up without a GPU, and the run is the same.
    QuelboSettingsStore::standard().setValue(QStringLiteral("Quelbo.EditorEngine"), QStringLiteral("native"));

    // The real Helper on the socket the application looks for.
    const QString helperProgram = QFileInfo(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper")).canonicalFilePath();
    QuelboSettingsStore::standard().setValue(QStringLiteral("Quelbo.Helper.ExecutablePath"), helperProgram);
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(helperProgram, {QStringLiteral("--socket"), QuelboHelperSocket::defaultSocketPath()});
    if (!helper.waitForStarted(10000)
        || !QTest::qWaitFor([] {
               auto fd = QuelboHelperSocket::connectTo(QuelboHelperSocket::defaultSocketPath());
               if (fd)
                   ::close(*fd);
               return fd.has_value();
           }, 30000)) {
        std::fprintf(stderr, "quelbo-helper did not start\n");
        return 1;
    }

    const QString project = home.path() + QStringLiteral("/project");
    QDir().mkpath(project);
    const QString scriptPath = project + QStringLiteral("/lines.py");
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) <= 0)
        return 1;
    file.close();

    QuelboEmbeddedPython::shared().initializePython();
    if (!QuelboEmbeddedPython::shared().isInitialized())
        return 1;
    QuelboHelperClient helperClient;
    QuelboHelperUpdates helperUpdates(helperClient);
    QuelboApplicationServices services;
    services.helperClient = &helperClient;
    services.recentProjects = &recent;
    services.activateProject = [](const QString &) -> std::expected<void, QString> { return {}; };
    QuelboApplicationController delegate(services);
    // As the application does: its runs reach the Helper through its client.
    QuelboEmbeddedPython::shared().setHelperBridge(QuelboEmbeddedPython::helperBridge(delegate.helperClient()));
    registerWorkspaceSurfaces(delegate.surfaces(), delegate.helperClient(), helperUpdates);
    ProjectWindowManager windows(delegate);
    windows.install(false);
    delegate.openProject(project, scriptPath);
    QuelboProjectWindow *window = windows.projectWindow(project);
    if (!window || !QTest::qWaitForWindowExposed(window, 60000))
        return 1;
    window->resize(1280, 800);
    auto *commands = window->findChild<QuelboApplicationCommands *>();
    QAction *runCurrentFile = commands ? commands->item({"Run", "Run Current File"}) : nullptr;
    QuelboWorkspaceModel &model = window->model();
    const bool ready = runCurrentFile && QTest::qWaitFor([&] {
        return workspaceParts(model).editorTabs.selectedFileURL().value_or(QUrl()).fileName() == QStringLiteral("lines.py")
               && runCurrentFile->isEnabled() && model.helper().helperAvailable;
    }, 120000);
    if (!ready) {
        std::fprintf(stderr, "the window did not get ready to run lines.py (Helper available: %d)\n",
                     int(model.helper().helperAvailable));
        return 1;
    }

    std::vector<double> inWindow, plain, blocks;
    bool throughHelper = true, complete = true;
    for (int round = 0; round < 3; ++round) {
        plain.push_back(PythonSubprocess::run(scriptPath));
        app.slowestNs = 0;
        const Pass pass = runInWindow(*window, *runCurrentFile);
        std::fprintf(stderr, "pass %d: slowest event %.1f ms (%.1f ms on the processor), %s\n", round + 1,
                     double(app.slowestNs) / 1e6, app.slowestProcessorMs, app.slowestReceiver.constData());
        inWindow.push_back(pass.seconds);
        blocks.push_back(pass.longestBlockMs);
        throughHelper = throughHelper && pass.throughHelper;
        complete = complete && pass.complete;
        // The Helper's state refresh after a run is not part of the next one.
        QTest::qWait(500);
    }
    double loadAverage[3] = {};
    getloadavg(loadAverage, 3);
    std::printf("1,000,000 lines, Run Current File in a project window (%s), three passes each\n",
                throughHelper ? "run by quelbo-helper" : "NOT ALL RUN BY THE HELPER");
    std::printf("  python3.11 lines.py > /dev/null:  median %7.3f s  (%.3f %.3f %.3f)\n", median(plain), plain[0], plain[1], plain[2]);
    std::printf("  run and painted in the window:     median %7.3f s  (%.3f %.3f %.3f)%s\n", median(inWindow), inWindow[0],
                inWindow[1], inWindow[2], complete ? "" : "  LAST LINE NOT SHOWN");
    std::printf("  ratio to the plain program:        %7.2f (goal: at most 3)\n", median(inWindow) / std::max(median(plain), 1e-9));
    std::printf("  longest event-loop block:          %7.1f ms (%.1f %.1f %.1f; goal: under 50 ms)\n",
                *std::max_element(blocks.begin(), blocks.end()), blocks[0], blocks[1], blocks[2]);
    std::printf("  load average:                      %.2f %.2f %.2f\n", loadAverage[0], loadAverage[1], loadAverage[2]);
    std::fflush(stdout);
    helper.terminate();
    helper.waitForFinished(5000);
    std::_Exit(0);
}
