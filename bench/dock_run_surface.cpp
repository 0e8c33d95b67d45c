// links: quelbo_workspace_dock quelbo_test_support
// A program printing 1,000,000 lines run through the Run surface of the
// results dock, a shown window, from the call until the surface shows the
// last line, next to the same run through the window's model alone (no view)
// and `/usr/bin/python3.11 script.py > /dev/null`, all in the same run.
// While it runs a 1 ms probe timer measures the longest time the window's
// event loop went without turning (goal: never above 50 ms). The counters
// give that longest block, the process's resident size at the end and its
// growth over the run, and the lines the surface holds (the runtime keeps the
// last 4 Mi characters of the output). And one long line of 1 MB and of
// 200 MB through the surface, with the longest block alike.
#include "apps/quelbo/workspace/dock/QuelboRunOutputView.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/dock/QuelboRunSurface.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"

#include "MillionLinesRun.h"

#include "EventLoopBlocks.h"
#include "TimedApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

using MillionLinesRun::residentMegabytes;


// Whether the view's text ends with the program's last line (the finish line may follow it).
bool showsLastLine(const QuelboRunOutputView &view)
{
    const QuelboRunLineStore &lines = view.lines();
    for (qint64 line = lines.lastLine(); line >= std::max(lines.firstLine(), lines.lastLine() - 2); --line)
        if (lines.text(line) == MillionLinesRun::lastLine)
            return true;
    return false;
}

// Runs the active configuration and turns the event loop until `done`,
// measuring the longest gap between two turns. Returns the seconds taken.
double runMeasuringBlocks(QuelboRunController &execution, const std::function<bool()> &done, double &longestBlockMs)
{
    QElapsedTimer clock;
    clock.start();
    longestBlockMs = longestBlockUntil([&] { execution.runActiveConfiguration(); }, done, false);
    return double(clock.nsecsElapsed()) / 1e9;
}

void BM_MillionLines_RunSurface(benchmark::State &state)
{
    MillionLinesRun::Window window(*MillionLinesRun::project());
    QuelboWorkspaceModel &model = *window.model;
    auto &execution = window.session->execution();
    auto surface = std::make_unique<QuelboRunSurface>(QuelboDockSurfaceModels::run(*window.session));
    surface->resize(1000, 320);
    surface->show();
    QuelboRunOutputView &view = *surface->outputView();
    auto *timed = dynamic_cast<TimedApplication *>(QCoreApplication::instance());
    if (timed)
        timed->slowestNs = 0;

    double longestBlock = 0, growth = 0, end = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        double block = 0;
        state.SetIterationTime(runMeasuringBlocks(
            execution, [&] { return !model.run().isRunning && !view.isCatchingUp() && showsLastLine(view); }, block));
        longestBlock = std::max(longestBlock, block);
        end = residentMegabytes();
        growth = end - before;
    }
    state.counters["longest_block_ms"] = longestBlock;
    state.counters["rss_end_MB"] = end;
    if (timed) {
        state.counters["slowest_event_ms"] = double(timed->slowestNs) / 1e6;
        state.counters["slowest_event_cpu_ms"] = timed->slowestProcessorMs;
        std::fprintf(stderr, "slowest event: %s\n", timed->slowestReceiver.constData());
    }
    state.counters["rss_growth_MB"] = growth;
    state.counters["lines_shown"] = double(view.lines().count());
    state.counters["lines_laid_out"] = double(view.layoutCount());
    surface.reset();
}
BENCHMARK(BM_MillionLines_RunSurface)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One long line without a blank, printed by a program run through the Run
// surface (1 MB and 200 MB): from the call until the run has ended and the
// surface has taken in what the model keeps of it, with the longest block
// of the event loop (goal: a few milliseconds of work; no turn lays out
// more than a cut of a line).
void BM_LongLine_RunSurface(benchmark::State &state)
{
    const qint64 length = state.range(0);
    const QString path = MillionLinesRun::project()->path + QStringLiteral("/wide.py");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray("print('x' * ") + QByteArray::number(length) + ")\n") <= 0) {
        state.SkipWithError("the script could not be written");
        return;
    }
    file.close();
    MillionLinesRun::Window window(*MillionLinesRun::project());
    QuelboWorkspaceModel &model = *window.model;
    QuelboRunConfiguration wide;
    wide.id = QStringLiteral("wide");
    wide.name = QStringLiteral("Wide");
    wide.scriptRelativePath = QStringLiteral("wide.py");
    workspaceParts(model).project.projectStore().setRunConfigurations({wide}, QStringLiteral("wide"));
    auto &execution = window.session->execution();
    auto surface = std::make_unique<QuelboRunSurface>(QuelboDockSurfaceModels::run(*window.session));
    surface->resize(1000, 320);
    surface->show();
    QuelboRunOutputView &view = *surface->outputView();
    auto *timed = dynamic_cast<TimedApplication *>(QCoreApplication::instance());
    if (timed)
        timed->slowestNs = 0;
    double longestBlock = 0;
    // The resident size is sampled as the run goes: the program's own text
    // (in this process: the interpreter is embedded) is in it, and what the
    // reader and the window hold of the output on top.
    const double idle = residentMegabytes();
    double peak = idle;
    QElapsedTimer sampled;
    sampled.start();
    for (auto _ : state) {
        double block = 0;
        state.SetIterationTime(runMeasuringBlocks(
            execution,
            [&] {
                if (sampled.elapsed() >= 10) {
                    sampled.restart();
                    peak = std::max(peak, residentMegabytes());
                }
                return !model.run().isRunning && !view.isCatchingUp() && view.lines().characterCount() > 0;
            },
            block));
        longestBlock = std::max(longestBlock, block);
    }
    state.counters["longest_block_ms"] = longestBlock;
    state.counters["rss_peak_growth_MB"] = peak - idle;
    if (timed) {
        state.counters["slowest_event_ms"] = double(timed->slowestNs) / 1e6;
        state.counters["slowest_event_cpu_ms"] = timed->slowestProcessorMs;
        std::fprintf(stderr, "slowest event: %s\n", timed->slowestReceiver.constData());
    }
    state.counters["lines_laid_out"] = double(view.layoutCount());
    surface.reset();
}
BENCHMARK(BM_LongLine_RunSurface)->Arg(1'000'000)->Arg(200'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same run with no view: the model alone, the event loop measured alike.
void BM_MillionLines_ModelOnly(benchmark::State &state)
{
    MillionLinesRun::Window window(*MillionLinesRun::project());
    QuelboWorkspaceModel &model = *window.model;
    auto &execution = window.session->execution();
    double longestBlock = 0;
    for (auto _ : state) {
        double block = 0;
        state.SetIterationTime(runMeasuringBlocks(
            execution, [&] { return !model.run().isRunning && model.run().output.endsWith(MillionLinesRun::lastLine + u'\n'); },
            block));
        longestBlock = std::max(longestBlock, block);
    }
    state.counters["longest_block_ms"] = longestBlock;
    state.counters["rss_end_MB"] = residentMegabytes();
}
BENCHMARK(BM_MillionLines_ModelOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);


} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    return MillionLinesRun::run(argc, argv);
}
