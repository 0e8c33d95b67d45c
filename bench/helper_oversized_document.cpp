// links: quelbo_helper_protocol quelbo_test_support
// A language request carrying a 40 MiB document, sent to the built Helper
// over its socket: the time until "too large" comes back and how much the
// Helper grew for it (counter peak_over_frame, to stay within 1.5), next to
// a small request's round trip on the same Helper (the floor) and the parse
// of the same body as a whole document (what the refusal no longer pays).
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/TempHome.h"
#include "support/TestProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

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

QByteArray frameOf(const QString &path, const QByteArray &body)
{
    return QuelboHelperFrame::encode(QuelboHelperRequestEnvelope{QStringLiteral("bench"), QStringLiteral("POST"), path, body, {}}.toJson());
}

// The built Helper on a socket of its own, with a temporary home.
struct Helper {
    Helper()
    {
        socket = QDir(home.runtimeDir()).filePath(QStringLiteral("sock"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper"), {QStringLiteral("--socket"), socket});
        process.waitForStarted(10000);
        waitUntil([this] {
            auto fd = QuelboHelperSocket::connectTo(socket);
            if (fd)
                ::close(*fd);
            return fd.has_value();
        });
    }
    ~Helper()
    {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Sends one frame on a connection of its own and waits for the reply.
    bool ask(const QByteArray &frame)
    {
        auto fd = QuelboHelperSocket::connectTo(socket);
        if (!fd)
            return false;
        const bool written = QuelboHelperSocket::writeAll(*fd, frame);
        QuelboHelperFrameReader reader(*fd, QuelboHelperFrame::maximumReplyPayloadSize);
        const auto reply = written ? reader.next() : QuelboHelperFrameReader::Result{};
        ::close(*fd);
        return reply.status == QuelboHelperFrameReader::Status::frame && reply.object.has_value();
    }

    TempHome home;
    QString socket;
    QProcess process;
};

Helper *helper = nullptr;

void BM_OversizedDocumentRefused(benchmark::State &state)
{
    const QByteArray frame = frameOf(QStringLiteral("/v1/project/language-feature"), documentBody(40 << 20));
    double worstRatio = 0;
    for (auto _ : state) {
        resetPeakMemoryOf(helper->process.processId());
        const qint64 before = peakMemoryOf(helper->process.processId());
        if (!helper->ask(frame)) {
            state.SkipWithError("the Helper did not answer");
            break;
        }
        const qint64 grown = peakMemoryOf(helper->process.processId()) - before;
        worstRatio = std::max(worstRatio, double(grown) / double(frame.size()));
    }
    state.counters["frame_MiB"] = double(frame.size()) / (1 << 20);
    state.counters["peak_over_frame"] = worstRatio;
}
BENCHMARK(BM_OversizedDocumentRefused)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SmallRequestRoundTrip(benchmark::State &state)
{
    const QByteArray frame = frameOf(QStringLiteral("/v1/status"), {});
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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Helper running;
    helper = &running;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
