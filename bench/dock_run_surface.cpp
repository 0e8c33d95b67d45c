// links: quelbo_workspace_dock quelbo_test_support
// A program printing 1,000,000 lines run through the Run surface of the
// results dock, a shown window, from the call until the surface shows the
// last line, next to the same run through the window's model alone (no view)
// and `/usr/bin/python3.11 script.py > /dev/null`, all in the same run.
// While it runs a 1 ms probe timer measures the longest time the window's
// event loop went without turning (goal: never above 50 ms). The counters
// give that longest block, the process's resident size at the end and its
// growth over the run, and the lines the surface holds (the runtime keeps the
// last 4 Mi characters of the output).
#include "apps/quelbo/workspace/dock/QuelboRunOutputView.h"
#include "apps/quelbo/workspace/dock/QuelboRunSurface.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"

#include "MillionLinesRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using MillionLinesRun::residentMegabytes;

// The application with a timer around each event it delivers from the event
// loop: the slowest, and what received it, show what held the window.
struct TimedApplication : QApplication {
    using QApplication::QApplication;
    int depth = 0;
    qint64 slowestNs = 0;
    QByteArray slowestReceiver;
    bool notify(QObject *receiver, QEvent *event) override
    {
        QElapsedTimer timer;
        timer.start();
        ++depth;
        const bool result = QApplication::notify(receiver, event);
        --depth;
        if (depth == 0 && timer.nsecsElapsed() > slowestNs) {
            slowestNs = timer.nsecsElapsed();
            slowestReceiver = QByteArray(receiver->metaObject()->className()) + " event " + QByteArray::number(int(event->type()));
        }
        return result;
    }
};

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
    QEventLoop loop;
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
        if (done())
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    execution.runActiveConfiguration();
    sinceTurn.start();
    probe.start();
    loop.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    longestBlockMs = double(longest) / 1e6;
    return seconds;
}

void BM_MillionLines_RunSurface(benchmark::State &state)
{
    MillionLinesRun::Window window(*MillionLinesRun::project());
    QuelboWorkspaceModel &model = *window.model;
    auto &execution = window.session->execution();
    auto surface = std::make_unique<QuelboRunSurface>(*window.session);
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
        std::fprintf(stderr, "slowest event: %s\n", timed->slowestReceiver.constData());
    }
    state.counters["rss_growth_MB"] = growth;
    state.counters["lines_shown"] = double(view.lines().count());
    state.counters["lines_laid_out"] = double(view.layoutCount());
    surface.reset();
}
BENCHMARK(BM_MillionLines_RunSurface)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
