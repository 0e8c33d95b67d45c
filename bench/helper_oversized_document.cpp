// links: quelbo_helper_protocol quelbo_test_support
// A language request carrying a 40 MiB document, sent to the built Helper
// over its socket: the time until "too large" comes back and how much the
// Helper grew for it (counter peak_over_frame, to stay within 1.5), next to
// a small request's round trip on the same Helper (the floor) and the parse
// of the same body as a whole document (what the refusal no longer pays).
#include "BuiltHelper.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

QByteArray documentBody(qsizetype documentBytes)
{
    const QJsonObject body{{QStringLiteral("feature"), QStringLiteral("diagnostics")},
                           {QStringLiteral("projectPath"), QDir::tempPath()},
                           {QStringLiteral("filePath"), QStringLiteral("main.py")},
                           {QStringLiteral("content"), QString(documentBytes, QLatin1Char('#'))}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

BuiltHelper *helper = nullptr;

void BM_OversizedDocumentRefused(benchmark::State &state)
{
    const QByteArray frame = helperFrameOf(QStringLiteral("POST"), QStringLiteral("/v1/project/language-feature"), documentBody(40 << 20));
    double worstRatio = 0;
    for (auto _ : state) {
        resetPeakMemoryOf(helper->pid());
        const qint64 before = peakMemoryOf(helper->pid());
        if (!helper->ask(frame)) {
            state.SkipWithError("the Helper did not answer");
            break;
        }
        const qint64 grown = peakMemoryOf(helper->pid()) - before;
        worstRatio = std::max(worstRatio, double(grown) / double(frame.size()));
    }
    state.counters["frame_MiB"] = double(frame.size()) / (1 << 20);
    state.counters["peak_over_frame"] = worstRatio;
}
BENCHMARK(BM_OversizedDocumentRefused)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SmallRequestRoundTrip(benchmark::State &state)
{
    const QByteArray frame = helperFrameOf(QStringLiteral("GET"), QStringLiteral("/v1/status"), {});
    for (auto _ : state)
        if (!helper->ask(frame)) {
            state.SkipWithError("the Helper did not answer");
            break;
        }
}
BENCHMARK(BM_SmallRequestRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseTheWholeBody(benchmark::State &state)
{
    const QByteArray body = documentBody(40 << 20);
    for (auto _ : state) {
        const QJsonObject object = QJsonDocument::fromJson(body).object();
        benchmark::DoNotOptimize(object.value(QStringLiteral("content")).toString().size());
    }
}
BENCHMARK(BM_ParseTheWholeBody)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBesideBuiltHelper(argc, argv, helper);
}
