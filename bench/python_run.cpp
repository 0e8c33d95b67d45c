// links: quelbo_runtime
//
// The embedded interpreter against a python3.11 subprocess:
//  - start: a hello-world run, from the call to its first output, next to the
//    whole `python3.11 hello.py > /dev/null` subprocess;
//  - throughput: 1,000,000 short printed lines through the capture, next to
//    `python3.11 lines.py > /dev/null`.
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"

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

const char *kHello = "print('hello, world')\n";
const char *kLines = "for i in range(1000000):\n    print('line')\n";

QTemporaryDir *scripts = nullptr;

QString scriptFile(const char *name, const char *code)
{
    const QString path = scripts->filePath(QString::fromLatin1(name));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(code);
    }
    return path;
}

void waitFor(const QFuture<QuelboEmbeddedPython::RunResult> &future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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
                                              if (!seen)
                                                  firstOutput = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                                              seen = true;
                                          },
                                          {});
        waitFor(future);
        state.SetIterationTime(firstOutput);
    }
}
BENCHMARK(BM_HelloFirstOutput_Embedded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Hello_Subprocess(benchmark::State &state)
{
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
        if (received != 5 * 1000000)
            state.SkipWithError("lines were lost");
    }
}
BENCHMARK(BM_MillionLines_Embedded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    scripts = &dir;
    return runEmbeddedBenchmarks(argc, argv);
}
