// links: quelbo_workspace_dock quelbo_test_support
// A pytest run of 5,000 results shown by the Tests surface of the results
// dock (a shown window): from the model's finished run until the surface
// shows the results, then a scroll through the whole list, page by page,
// each painted. Next to it the floor: a bare QListView over a
// QStringListModel of the same 5,000 names, filled and scrolled alike. While
// each runs a 1 ms probe timer measures the longest time the event loop went
// without turning; the counters give that longest block for the fill and for
// the scroll. Run from build/bench/.
#include "BenchmarkMain.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/dock/QuelboTestsSurface.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include "EventLoopBlocks.h"
#include "ProjectWithoutHelper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr int resultCount = 5000;

QList<QuelboTestCaseResult> results()
{
    QList<QuelboTestCaseResult> list;
    list.reserve(resultCount);
    const char *statuses[] = {"PASSED", "PASSED", "PASSED", "FAILED", "SKIPPED"};
    for (int i = 0; i < resultCount; ++i) {
        const QString file = QStringLiteral("tests/test_module_%1.py").arg(i / 50);
        const QString name = QStringLiteral("test_case_%1").arg(i);
        list.append({file + QStringLiteral("::") + name, name, file, QString::fromLatin1(statuses[i % 5]), 0.01 * (i % 7),
                     qint64(10 + i % 50)});
    }
    return list;
}

// Scrolls the area to its end one page at a time, each page painted before
// the next; gives the longest block.
double scrollThrough(QAbstractScrollArea &area)
{
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    double longest = 0;
    while (bar->value() < bar->maximum()) {
        longest = std::max(longest, longestBlockUntil([bar] { bar->setValue(bar->value() + bar->pageStep()); }, [] {
            return true;
        }));
        area.viewport()->repaint();
    }
    return longest;
}

// The scroll area the surface shows its results in.
QAbstractScrollArea *resultsArea(QWidget &surface)
{
    QAbstractScrollArea *largest = nullptr;
    for (auto *area : surface.findChildren<QAbstractScrollArea *>())
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0
            && (!largest || area->verticalScrollBar()->maximum() > largest->verticalScrollBar()->maximum()))
            largest = area;
    return largest;
}

using Project = ProjectWithoutHelper;

void BM_TestsSurface_FiveThousandResults(benchmark::State &state)
{
    Project project;
    QuelboToolResultsModel &toolResults = project.session->parts().toolResults;
    const auto list = results();
    double fill = 0, scroll = 0;
    for (auto _ : state) {
        toolResults.startTests(false);
        auto surface = std::make_unique<QuelboTestsSurface>(QuelboDockSurfaceModels::results(*project.session));
        surface->resize(1000, 320);
        surface->show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        fill = std::max(fill, longestBlockUntil(
                                  [&] { toolResults.finishTests(1, QStringLiteral("output\n"), list, std::nullopt); },
                                  [&] { return surface->shownRowIDs().size() == resultCount && resultsArea(*surface); }));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (QAbstractScrollArea *area = resultsArea(*surface))
            scroll = std::max(scroll, scrollThrough(*area));
        else
            state.SkipWithError("the results never showed");
    }
    state.counters["fill_longest_block_ms"] = fill;
    state.counters["scroll_longest_block_ms"] = scroll;
}
BENCHMARK(BM_TestsSurface_FiveThousandResults)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: a bare list view of the same names.
void BM_ReferenceBareListView(benchmark::State &state)
{
    QStringList names;
    for (const QuelboTestCaseResult &result : results())
        names << result.name;
    double fill = 0, scroll = 0;
    for (auto _ : state) {
        QStringListModel strings;
        QListView view;
        view.setModel(&strings);
        view.resize(1000, 320);
        view.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        fill = std::max(fill, longestBlockUntil([&] { strings.setStringList(names); },
                                                [&] { return view.verticalScrollBar()->maximum() > 0; }));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        scroll = std::max(scroll, scrollThrough(view));
    }
    state.counters["fill_longest_block_ms"] = fill;
    state.counters["scroll_longest_block_ms"] = scroll;
}
BENCHMARK(BM_ReferenceBareListView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return runBenchmarks<QApplication>(argc, argv); }
