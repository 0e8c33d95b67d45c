// links: quelbo_helper_protocol quelbo_language_server quelbo_test_support
// Answer time against document size: requests on a document of real Python
// (the standard library's modules one after another) of 64 KiB to 3 MiB,
// asked of the built Helper and, in the same run, of Pyright's language
// server alone over stdio. Each size is asked three times on one warm
// server: a hover as the first request (server started, document opened and
// checked), the same hover again (nothing changed), and the document's
// problems after a one-line edit. The server checks the whole file again
// after every keystroke, and a request that comes while it does waits for
// that check (a hover asked before the check starts may slip in first, so a
// hover's time after an edit is a matter of luck): the check after the edit
// is what typing costs, and is the time shown. Counters first_s and again_ms
// hold the other two, server_MiB the language server's peak memory. A size
// over the limit is refused by the Helper at once: its row shows that time
// and refused=1.
#include "BuiltHelper.h"
#include "PyrightAlone.h"
#include "RealPythonText.h"

#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

namespace Limit = QuelboLanguageDocumentLimit;

const QString toolchain = QStringLiteral(QUELBO_BINARY_DIR "/share/quelbo/IDE-Toolchain");

// The document of one size, with the place of its last function's name to hover.
struct Document {
    QString text;
    int line = 0;
    int column = 0;

    explicit Document(qint64 bytes) : text(RealPythonText::ofSize(bytes))
    {
        const QStringList lines = text.split(u'\n');
        for (line = int(lines.size()) - 1; line > 0; --line) {
            const QString trimmed = lines[line].trimmed();
            if (trimmed.startsWith(QLatin1String("def ")))
                break;
        }
        column = int(lines[line].indexOf(QLatin1String("def "))) + 4;
    }
    bool writeTo(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    }
    // The text after a keystroke's worth of typing at its end.
    QString edited() const { return text + QStringLiteral("x = 1\n"); }
};

double secondsOf(const std::function<bool()> &ask, bool &answered)
{
    QElapsedTimer timer;
    timer.start();
    answered = ask();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The peak memory of the process's descendant running Pyright's server.
qint64 serverPeakUnder(qint64 ancestor)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!numeric || !cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains("langserver.index.js"))
            continue;
        for (qint64 up = pid; up > 1;) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(up));
            if (!stat.open(QIODevice::ReadOnly))
                break;
            const QByteArray fields = stat.readAll();
            up = fields.mid(fields.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
            if (up == ancestor)
                return peakMemoryOf(pid);
        }
    }
    return -1;
}

void report(benchmark::State &state, double first, double again, double edited, qint64 serverPeak)
{
    state.SetIterationTime(edited);
    state.counters["first_s"] = first;
    state.counters["again_ms"] = again * 1000;
    state.counters["server_MiB"] = double(serverPeak) / (1 << 20);
}

void throughHelper(benchmark::State &state, qint64 bytes)
{
    const Document document(bytes);
    for (auto _ : state) {
        // A Helper of its own, so that the servers of the sizes before are gone.
        BuiltHelper helper;
        const QString project = QDir(helper.home.path()).filePath(QStringLiteral("project"));
        QDir().mkpath(project);
        if (!document.writeTo(QDir(project).filePath(QStringLiteral("main.py")))) {
            state.SkipWithError("the document could not be written");
            break;
        }
        QJsonObject body{{QStringLiteral("feature"), QStringLiteral("hover")},
                         {QStringLiteral("projectPath"), project},
                         {QStringLiteral("filePath"), QStringLiteral("main.py")},
                         {QStringLiteral("content"), document.text},
                         {QStringLiteral("line"), document.line},
                         {QStringLiteral("column"), document.column}};
        QString failure;
        bool refused = false;
        const auto ask = [&] {
            const auto reply = helper.bodyOfReplyTo(QStringLiteral("POST"), QStringLiteral("/v1/project/language-feature"), body);
            if (!reply)
                failure = QStringLiteral("the Helper did not answer");
            else if (!reply->value(QStringLiteral("ok")).toBool())
                failure = reply->value(QStringLiteral("stderr")).toString();
            else if (body.value(QStringLiteral("feature")) == QLatin1String("hover")
                     && reply->value(QStringLiteral("hover")).toString().isEmpty())
                failure = QStringLiteral("the hover came back empty");
            refused = failure == Limit::refusal(Limit::utf8Size(body.value(QStringLiteral("content")).toString()));
            return failure.isEmpty();
        };
        bool answered = false;
        const double first = secondsOf(ask, answered);
        if (refused) {
            state.SetIterationTime(first);
            state.counters["refused"] = 1;
            continue;
        }
        if (!answered) {
            state.SkipWithError(failure.toStdString().c_str());
            break;
        }
        const double again = secondsOf(ask, answered);
        body.insert(QStringLiteral("feature"), QStringLiteral("diagnostics"));
        body.insert(QStringLiteral("content"), document.edited());
        const double edited = answered ? secondsOf(ask, answered) : 0;
        if (!answered) {
            state.SkipWithError(failure.toStdString().c_str());
            break;
        }
        report(state, first, again, edited, serverPeakUnder(helper.pid()));
    }
    state.counters["KiB"] = double(Limit::utf8Size(document.text)) / 1024;
}

void pyrightAlone(benchmark::State &state, qint64 bytes)
{
    const Document document(bytes);
    constexpr std::chrono::minutes limit{5};
    for (auto _ : state) {
        TempHome home;
        const QString file = QDir(home.path()).filePath(QStringLiteral("main.py"));
        if (!document.writeTo(file)) {
            state.SkipWithError("the document could not be written");
            break;
        }
        PyrightAlone server(toolchain, home.path());
        if (!server.start()) {
            state.SkipWithError("Pyright's server did not start");
            break;
        }
        const auto hover = [&] {
            const auto text = server.hover(document.line, document.column, limit);
            return text && !text->isEmpty();
        };
        bool answered = false;
        const double first = secondsOf([&] {
            server.open(file, document.text);
            return hover();
        }, answered);
        const double again = answered ? secondsOf(hover, answered) : 0;
        const double edited = answered ? secondsOf([&] {
            server.insert(int(document.text.count(u'\n')), 0, QStringLiteral("x = 1\n"));
            return server.diagnostics(limit).has_value();
        }, answered) : 0;
        if (!answered) {
            state.SkipWithError("Pyright's server gave no hover in time");
            break;
        }
        report(state, first, again, edited, peakMemoryOf(server.pid()));
    }
    state.counters["KiB"] = double(Limit::utf8Size(document.text)) / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each size through the Helper, then Pyright alone, so that both rows of a
    // size are measured under the same load.
    for (const qint64 kib : {64, 256, 384, 512, 768, 1024, 2048, 3072}) {
        for (const auto &[road, run] : {std::pair{"ThroughHelper", &throughHelper}, std::pair{"PyrightAlone", &pyrightAlone}}) {
            benchmark::RegisterBenchmark((std::string("BM_") + road + "/" + std::to_string(kib)).c_str(), run, kib << 10)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
