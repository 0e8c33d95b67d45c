// links: quelbo_workspace_window quelbo_editor_native Qt6::Test
// Keystroke to screen in a whole project window on a 10,000-line Python file
// in the native editor: from the key event until every update it caused has
// been painted, with every panel open (each left and dock panel in a window
// of its own, the dock on Run) beside the same window with none (no sidebar,
// no dock), in the same run. Goal: every panel open is not slower than none;
// a keystroke reaches only the views that show the caret, the text or the
// unsaved-changes mark.
#include "BenchHome.h"
#include "tests/support/OfflineHelperClient.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "PythonSampleText.h"

#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/window/QuelboDetachedPanelView.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

QTemporaryDir *home = nullptr;

QString projectPath() { return home->path() + QStringLiteral("/project"); }
QUrl bigFile() { return QUrl::fromLocalFile(projectPath() + QStringLiteral("/big.py")); }

// Until nothing is posted: the coalesced refreshes and the paints they ask for.
void drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

struct Window {
    std::shared_ptr<QuelboWorkspaceSession> session = std::make_shared<QuelboWorkspaceSession>(
        QUrl::fromLocalFile(projectPath()), QuelboWorkspaceSession::Services{.model = {.helperClient = &offlineHelperClient()}});
    std::unique_ptr<QuelboWorkspaceView> view;
    bool everyPanel = false;

    explicit Window(bool panels)
        : everyPanel(panels)
    {
        QuelboWorkspaceModel &model = session->model();
        workspaceParts(model).editorBridge.activeEngine = QuelboEditorEngine::native;
        if (everyPanel) {
            workspaceParts(model).layoutModel.showResultsSurface(QuelboResultsSurface::run);
        } else {
            if (model.layout().resultsSurface)
                workspaceParts(model).layoutModel.minimizeResultsSurface();
            if (model.layout().sidebarVisible)
                workspaceParts(model).layoutModel.toggleSidebar();
        }
        view = std::make_unique<QuelboWorkspaceView>(QuelboWorkspaceWindowParts::fromSession(*session));
        view->resize(1280, 800);
        view->show();
        if (everyPanel)
            for (QuelboWorkspacePanelID panel : QuelboWorkspacePanelIDs::allCases())
                QuelboDetachedPanelView::openFor(panel, QuelboWorkspaceWindowParts::fromSession(*session));
        workspaceParts(model).editorTabs.openFile(bigFile());
        while (!editor())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        text()->setSelectedRange({text()->textLength() / 2, 0});
        text()->centerCursor();
        for (int turn = 0; turn < 20; ++turn)
            drain();
    }
    ~Window()
    {
        if (everyPanel)
            for (QuelboWorkspacePanelID panel : QuelboWorkspacePanelIDs::allCases())
                QuelboDetachedPanelView::closeFor(panel, session->model());
        view->windowWillClose();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session->teardown();
        QuelboApplicationThreadPool::waitForCurrentWork();
    }
    QuelboCodeEditorWidget *editor() const
    {
        auto *shown = qobject_cast<QuelboCodeEditorWidget *>(view->centreArea()->editorCard()->contentWidget());
        return shown && shown->isVisible() && shown->coordinator().loadedURL == bigFile() && shown->textView()->textLength() > 0
                   ? shown
                   : nullptr;
    }
    QuelboCodeEditorView *text() const { return editor()->textView(); }
};

void BM_Keystroke(benchmark::State &state)
{
    Window window(state.range(0) == 1);
    QuelboCodeEditorView *text = window.text();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(text, Qt::Key_A);
        drain();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::ranges::sort(times);
    if (!times.empty()) {
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)] * 1000;
        state.counters["worst_ms"] = times.back() * 1000;
    }
}

} // namespace

BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->ArgName("every_panel")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3);

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    home = &dir;
    useBenchHome(dir);
    // The Helper's socket is looked for here, never in the user's own folder.
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QDir().mkpath(projectPath());
    QFile file(projectPath() + QStringLiteral("/big.py"));
    file.open(QIODevice::WriteOnly);
    file.write(PythonSampleText::lines(10000).toUtf8());
    file.close();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
