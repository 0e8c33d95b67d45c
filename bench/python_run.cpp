// links: quelbo_runtime
//
// The embedded interpreter against a python3.11 subprocess, in this process
// and in the warm worker process the window's runs go to:
//  - start: a hello-world run, from the call to its first output, next to the
//    whole `python3.11 hello.py > /dev/null` subprocess; in the worker also
//    the whole run, from the call to its result;
//  - throughput: 1,000,000 short printed lines through the capture, next to
//    `python3.11 lines.py > /dev/null`.
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/runtime/QuelboPythonWorker.h"

#include "EmbeddedBenchmarkMain.h"
#include "PythonSubprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <unistd.h>

namespace {

// Times the same two Python programs over three routes: the embedded runner, a worker object
// shared by its benchmarks, and a subprocess run on script files. The first two hand over code as
// a string and take output through a callback, while the event loop turns until the future
// finishes. Each benchmark measures its own time and gives it to the library in seconds. The entry
// point must create the application object and the script folder before any benchmark runs.
const char *kHello = "print('hello, world')\n";
// Each printed line is "line" plus a newline, 5 characters, so a full run delivers 5 * 1,000,000 =
// 5,000,000. The throughput benchmarks check that total, so change both together.
const char *kLines = "for i in range(1000000):\n    print('line')\n";

// Borrowed from main, which owns the folder; it must be set before scriptFile is called.
QTemporaryDir *scripts = nullptr;

// Writes the script on first use and reuses it afterwards by name alone, so different code needs a
// different name.
QString scriptFile(const char *name, const char *code)
{
    const QString path = scripts->filePath(QString::fromLatin1(name));
    if (!QFile::exists(path)) {
        // Scoped to this block so that its destructor flushes and closes the file before the path
        // goes to a subprocess.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(code);
    }
    return path;
}

// Waits as the window's event loop does, asleep until something comes: a
// loop that polls would take a core from the run it waits for.
template <class Result>
void waitFor(const QFuture<Result> &future)
{
    // The output callbacks hold references to locals of the iteration, so callers must wait here
    // before those locals go out of scope.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_HelloFirstOutput_Embedded(benchmark::State &state)
{
    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    for (auto _ : state) {
        bool seen = false;
        double firstOutput = 0;
        const auto start = std::chrono::steady_clock::now();
        auto future = runner.runCode(QString::fromLatin1(kHello), true, std::nullopt, std::nullopt, false,
                                          [&](const QString &) {
                                              // Output may come in several pieces; only the first
                                              // sets the time.
                                              if (!seen)
                                                  firstOutput = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                                              seen = true;
                                          },
                                          {});
        waitFor(future);
        // The rest of the run is waited for but not counted: the reported time stops at the first
        // output.
        state.SetIterationTime(firstOutput);
    }
}
// Manual time makes the library report the value set in the loop, given in seconds: 0.012 shows as
// 12 ms.
BENCHMARK(BM_HelloFirstOutput_Embedded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

QuelboPythonWorker *warmWorker()
{
    // Initialized once, by whichever worker benchmark runs first, so a filtered run is warmed too;
    // later calls get the same worker.
    static QuelboPythonWorker *worker = [] {
        auto *made = new QuelboPythonWorker;
        made->prepare();
        // One run first: the worker's interpreter has started before the timing.
        auto future = made->run(QStringLiteral("pass"), std::nullopt, std::nullopt, {}, {});
        waitFor(future);
        return made;
    }();
    return worker;
}

void BM_HelloFirstOutput_Worker(benchmark::State &state)
{
    // Fetched before the loop to keep the warm-up out of every timed iteration.
    QuelboPythonWorker *worker = warmWorker();
    for (auto _ : state) {
        bool seen = false;
        double firstOutput = 0;
        const auto start = std::chrono::steady_clock::now();
        auto future = worker->run(QString::fromLatin1(kHello), std::nullopt, std::nullopt,
                                  [&](const QString &) {
                                      if (!seen)
                                          firstOutput = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                                      seen = true;
                                  },
                                  {});
        waitFor(future);
        state.SetIterationTime(firstOutput);
    }
}
BENCHMARK(BM_HelloFirstOutput_Worker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_HelloWholeRun_Worker(benchmark::State &state)
{
    QuelboPythonWorker *worker = warmWorker();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // No output callback here: the clock stops when the future is seen finished.
        auto future = worker->run(QString::fromLatin1(kHello), std::nullopt, std::nullopt, {}, {});
        waitFor(future);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_HelloWholeRun_Worker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Hello_Subprocess(benchmark::State &state)
{
    // Written ahead of the loop, so creating the file costs no iteration anything.
    const QString script = scriptFile("hello.py", kHello);
    for (auto _ : state)
        state.SetIterationTime(PythonSubprocess::run(script));
}
BENCHMARK(BM_Hello_Subprocess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_MillionLines_Embedded(benchmark::State &state)
{
    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    for (auto _ : state) {
        qint64 received = 0;
        const auto start = std::chrono::steady_clock::now();
        auto future = runner.runCode(QString::fromLatin1(kLines), true, std::nullopt, std::nullopt, false,
                                          [&](const QString &text) { received += text.size(); }, {});
        waitFor(future);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Both missing and surplus characters fail the run, so a fast time cannot come from
        // dropped output.
        if (received != 5 * 1000000)
            state.SkipWithError("lines were lost");
    }
}
BENCHMARK(BM_MillionLines_Embedded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MillionLines_Worker(benchmark::State &state)
{
    QuelboPythonWorker *worker = warmWorker();
    for (auto _ : state) {
        qint64 received = 0;
        const auto start = std::chrono::steady_clock::now();
        auto future = worker->run(QString::fromLatin1(kLines), std::nullopt, std::nullopt,
                                  [&](const QString &text) { received += text.size(); }, {});
        waitFor(future);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (received != 5 * 1000000)
            state.SkipWithError("lines were lost");
    }
}
BENCHMARK(BM_MillionLines_Worker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MillionLines_Subprocess(benchmark::State &state)
{
    const QString script = scriptFile("lines.py", kLines);
    for (auto _ : state)
        state.SetIterationTime(PythonSubprocess::run(script));
}
BENCHMARK(BM_MillionLines_Subprocess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before waitFor processes events. The folder is declared after it and is removed
    // first, once the benchmarks have returned.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    scripts = &dir;
    return runEmbeddedBenchmarks(argc, argv);
}
