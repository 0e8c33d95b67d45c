// links: quelbo_workspace_run quelbo_workspace_session quelbo_test_support
// A run of a program printing 1,000,000 lines through a project window's
// model (runtime capture, output appended to the model as it arrives, the
// finished transcript and its lazily cut lines), from the call until the
// model holds the complete output, next to `/usr/bin/python3.11 script.py >
// /dev/null` in the same run. Goal: within 2x of the reference. The model's
// memory at the end is reported as counters: the transcript's size (it keeps
// the runtime's cap, the last 4 Mi characters) and the process's
// resident-size growth over the run.
#include "apps/quelbo/workspace/run/QuelboRunController.h"

#include "MillionLinesRun.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using MillionLinesRun::residentMegabytes;

void BM_MillionLines_ThroughTheModel(benchmark::State &state)
{
    MillionLinesRun::Window window(*MillionLinesRun::project());
    QuelboWorkspaceModel &model = *window.model;
    auto &execution = window.session->execution();

    double growth = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        const auto start = std::chrono::steady_clock::now();
        execution.runActiveConfiguration();
        while (model.run().isRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        growth = residentMegabytes() - before;
        // The transcript keeps the runtime's cap, so its end is what must be there.
        if (!model.run().output.endsWith(MillionLinesRun::lastLine + u'\n'))
            state.SkipWithError("the output is not complete");
    }
    state.counters["transcript_MB"] = double(model.run().output.size() * 2) / (1024.0 * 1024.0);
    state.counters["rss_growth_MB"] = growth;
    state.counters["lines_cut"] = double(model.run().runSegments.segments().size());
}
BENCHMARK(BM_MillionLines_ThroughTheModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The runtime's share: the same script through the runner alone.
void BM_MillionLines_RuntimeOnly(benchmark::State &state)
{
    QFile file(MillionLinesRun::project()->scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString code = QString::fromUtf8(file.readAll());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto future = QuelboEmbeddedPython::shared().runUserCode(code, QStringLiteral("lines.py"), std::nullopt, true,
                                                          QuelboRunProjectContext{}, [](const QString &) {}, {});
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_MillionLines_RuntimeOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return MillionLinesRun::run(argc, argv);
}
