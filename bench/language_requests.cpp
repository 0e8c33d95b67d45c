// links: quelbo_runtime
//
// Latency of each language request kind through the bundled toolchain, cold:
// every request starts its own node and Pyright, as the client always does.
// The file is 2,000 lines of Python; each iteration is one whole request.
// Run from the build folder: bench/bench_language_requests (the resources are
// found through QUELBO_RESOURCES, defaulting to <build>/share/quelbo).
//
// Recorded 2026-12-16 (node v20.20.2, 8 cores, a shared machine under a load
// average of about 32, Debug build), wall time per request:
//   diagnostics 5944 ms, completion 5608 ms, hover 5934 ms,
//   definition 3967 ms, references 3188 ms, rename 4653 ms.
// Almost all of it is node starting Pyright and Pyright reading the
// workspace; this process's own share is a few milliseconds of CPU.
#include "apps/quelbo/runtime/QuelboBoundedProcessRunner.h"
#include "apps/quelbo/runtime/QuelboBundledLanguageServerClient.h"
#include "apps/quelbo/runtime/QuelboBundledToolchain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

namespace Client = QuelboBundledLanguageServerClient;

struct Fixture {
    QTemporaryDir dir;
    QString project;
    QString file;
    QString text;
    int useLine = 0;  // a line that calls helper_0

    Fixture()
    {
        project = dir.path();
        file = project + QStringLiteral("/big.py");
        QString body = QStringLiteral("import os\n\n");
        int line = 2;
        for (int i = 0; line < 1990; ++i) {
            body += QStringLiteral("def helper_%1(value: int) -> int:\n"
                                   "    total = value + %1\n"
                                   "    return total * 2\n\n").arg(i);
            line += 4;
        }
        useLine = line;
        body += QStringLiteral("print(helper_0(1))\n");
        ++line;
        while (line < 2000) {
            body += QStringLiteral("os.path.join('a', 'b')\n");
            ++line;
        }
        text = body;
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(text.toUtf8());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void request(benchmark::State &state, const QString &feature, int line, int column, std::optional<QString> newName = {})
{
    if (!Client::isAvailable()) {
        state.SkipWithError("the bundled toolchain has no node or Pyright");
        return;
    }
    Fixture &f = fixture();
    for (auto _ : state) {
        auto future = Client::featureRequest(f.project, f.file, f.text, line, column, feature, newName);
        future.waitForFinished();
        const auto reply = future.result();
        if (!reply) {
            state.SkipWithError(reply.error().errorDescription().toUtf8().constData());
            return;
        }
        if (feature == QStringLiteral("diagnostics") ? !Client::decodeDiagnostics(*reply) : !Client::decodeFeatureReply(*reply)) {
            state.SkipWithError("invalid reply");
            return;
        }
        if (newName) {
            // Put the file back so every rename starts from the same text.
            QFile out(f.file);
            if (out.open(QIODevice::WriteOnly))
                out.write(f.text.toUtf8());
        }
    }
}

void BM_Diagnostics(benchmark::State &state) { request(state, QStringLiteral("diagnostics"), 0, 0); }
void BM_Completion(benchmark::State &state) { request(state, QStringLiteral("completion"), 1999, 8); }
void BM_Hover(benchmark::State &state) { request(state, QStringLiteral("hover"), fixture().useLine, 8); }
void BM_Definition(benchmark::State &state) { request(state, QStringLiteral("definition"), fixture().useLine, 8); }
void BM_References(benchmark::State &state) { request(state, QStringLiteral("references"), fixture().useLine, 8); }
void BM_Rename(benchmark::State &state) { request(state, QStringLiteral("rename"), fixture().useLine, 8, QStringLiteral("renamed_0")); }

} // namespace

BENCHMARK(BM_Diagnostics)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Completion)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Hover)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Definition)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_References)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Rename)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", (QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quelbo")).toUtf8());
    // The machine's node, so the numbers can be compared across machines.
    if (const auto node = QuelboBundledToolchain::executablePath(QStringLiteral("node"))) {
        auto version = QuelboBoundedProcessRunner::run(*node, {QStringLiteral("--version")}, QDir::tempPath(), std::nullopt, 30);
        std::printf("node --version: %s\n", version ? version->stdoutBytes.trimmed().constData() : "(failed)");
    } else {
        std::printf("node --version: (no node in the toolchain)\n");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
