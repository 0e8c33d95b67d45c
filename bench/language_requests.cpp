// links: quelbo_runtime
//
// Latency of each language request kind through the bundled toolchain, on
// one 2,000-line Python file, three ways in the same run:
//   Cold   the script answers the request in a run of its own (node and
//          Pyright start for every request: how every request was answered
//          before the warm servers, and still the fallback);
//   First  the first request of a project through the client: its warm
//          server starts with it (the project's servers are closed before
//          each iteration);
//   Warm   the client's requests to the project's running server, the text
//          edited between two requests as a user types.
// Run from the build folder: bench/bench_language_requests (the resources are
// found through QUELBO_RESOURCES, defaulting to <build>/share/quelbo).
//
// Recorded 2026-12-16 (node v20.20.2, 8 cores, a shared machine under a load
// average of about 11, Debug build), wall time per request:
//                 cold      first     warm
//   diagnostics   4041 ms   3308 ms   486 ms
//   completion    3201 ms   3038 ms   146 ms
//   hover         3802 ms   2802 ms    95 ms
//   definition    3227 ms   2535 ms    66 ms
//   references    2535 ms   2654 ms    54 ms
//   rename        2821 ms   2597 ms    52 ms
// Cold and first are node starting Pyright and Pyright reading the
// workspace (three iterations each, so the load moves them by about 10 %);
// warm is Pyright answering about the edited 2,000-line file, mostly
// re-checking it after the edit. This process's own share is a few
// milliseconds of CPU.
#include "apps/quelbo/runtime/QuelboBoundedProcessRunner.h"
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "libs/platform/QuelboResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

namespace Client = QuelboLanguageServerClient;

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
        restore();
    }

    void restore() const
    {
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

enum class Way { cold, first, warm };

struct Question {
    QString feature;
    int line = 0;
    int column = 0;
    std::optional<QString> newName;
};

Question question(const QString &feature)
{
    const int use = fixture().useLine;
    if (feature == QLatin1String("diagnostics"))
        return {feature, 0, 0, {}};
    if (feature == QLatin1String("completion"))
        return {feature, 1999, 8, {}};
    if (feature == QLatin1String("rename"))
        return {feature, use, 8, QStringLiteral("renamed_0")};
    return {feature, use, 8, {}};
}

// One request the way given; false with the reason set when it failed.
bool ask(benchmark::State &state, Way way, const Question &q, const QString &text)
{
    Fixture &f = fixture();
    Client::Result<Client::Reply> reply = std::unexpected(QuelboLanguageServerError::unavailable());
    if (way == Way::cold) {
        Client::Request request;
        request.projectPath = f.project;
        request.filePath = f.file;
        request.content = text;
        request.line = q.line;
        request.column = q.column;
        request.feature = q.feature;
        request.newName = q.newName;
        request.serverPath = *QuelboToolchain::pyrightLanguageServerPath();
        request.extraPaths = Client::extraPaths(QuelboResources::root(), QuelboToolchainFolder(QuelboToolchain::toolchainRootURL()));
        reply = Client::runOnce(*QuelboToolchain::executablePath(QStringLiteral("node")),
                                *QuelboToolchain::toolchainRootURL() + QStringLiteral("/lsp-request.js"), f.project,
                                QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact));
    } else {
        auto future = Client::featureRequest(f.project, f.file, text, q.line, q.column, q.feature, q.newName);
        future.waitForFinished();
        reply = future.result();
    }
    if (!reply) {
        state.SkipWithError(reply.error().errorDescription().toUtf8().constData());
        return false;
    }
    const bool ok = q.feature == QLatin1String("diagnostics") ? Client::decodeDiagnostics(*reply).has_value()
                                                                : Client::decodeFeatureReply(*reply).has_value();
    if (!ok || !reply->stdoutBytes.contains("\"ok\":true")) {
        state.SkipWithError(("invalid reply: " + reply->stdoutBytes.left(300)).constData());
        return false;
    }
    if (q.newName)
        f.restore();  // every rename starts from the same text
    return true;
}

void request(benchmark::State &state, Way way, const QString &feature)
{
    if (!Client::isAvailable()) {
        state.SkipWithError("the bundled toolchain has no node or Pyright");
        return;
    }
    Fixture &f = fixture();
    const Question q = question(feature);
    if (way == Way::warm && !ask(state, way, q, f.text))  // the server is warm before timing starts
        return;
    int edit = 0;
    for (auto _ : state) {
        if (way == Way::first) {
            state.PauseTiming();
            Client::closeProject(f.project);
            state.ResumeTiming();
        }
        // Warm requests carry a text that changed since the last one (a
        // comment at the end grows), as while typing.
        const QString text = way == Way::warm ? f.text + QStringLiteral("# edit %1\n").arg(++edit) : f.text;
        if (!ask(state, way, q, text))
            return;
    }
}

void registerAll()
{
    const QStringList features{QStringLiteral("diagnostics"), QStringLiteral("completion"), QStringLiteral("hover"),
                               QStringLiteral("definition"), QStringLiteral("references"), QStringLiteral("rename")};
    const struct {
        const char *name;
        Way way;
        int iterations;
    } ways[] = {{"Cold", Way::cold, 3}, {"First", Way::first, 3}, {"Warm", Way::warm, 20}};
    for (const QString &feature : features) {
        for (const auto &way : ways) {
            const std::string name = std::string(way.name) + "/" + feature.toStdString();
            benchmark::RegisterBenchmark(name.c_str(), [way = way.way, feature](benchmark::State &state) {
                request(state, way, feature);
            })->Unit(benchmark::kMillisecond)->Iterations(way.iterations)->UseRealTime();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QuelboApplicationThreadPool threadPool; // the client's requests run on it
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", (QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quelbo")).toUtf8());
    // The machine's node, so the numbers can be compared across machines.
    if (const auto node = QuelboToolchain::executablePath(QStringLiteral("node"))) {
        auto version = QuelboBoundedProcessRunner::run(*node, {QStringLiteral("--version")}, QDir::tempPath(), std::nullopt, 30);
        std::printf("node --version: %s\n", version ? version->stdoutBytes.trimmed().constData() : "(failed)");
    } else {
        std::printf("node --version: (no node in the toolchain)\n");
    }
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Client::closeProject(fixture().project);
    return 0;
}
