// links: quelbo_runtime
//
// What a warm language request costs on top of the language server's own
// answer, on an unchanged file, for a 2,700-line file and a 3 MB file, in
// the same run:
//   Server   Pyright itself, spoken to directly over its standard streams by
//            this process: the file opened once, then hover or completion
//            asked again and again (the time from writing the request to
//            reading its answer);
//   Client   the same question through the application's client, its warm
//            server and the request script, the text unchanged between
//            requests, as when the user hovers over name after name.
// The difference is the request script's and the client's overhead. Goal:
// within 5 ms of the server's own answer, the same for both files (no cost
// that grows with the file's size). Run from the build folder:
// bench/bench_language_request_overhead --benchmark_repetitions=3 (the
// resources are found through QUELBO_RESOURCES, defaulting to
// <build>/share/quelbo).
//
// Recorded 2026-12-18 (8 cores shared, load average 22-24, RelWithDebInfo),
// medians of three passes of 20 requests, per request:
//                          server    client
//   hover / 2,700 lines    0.65 ms   1.46 ms
//   completion / 2,700     4.52 ms   2.21 ms
//   hover / 3 MB           1.02 ms   1.71 ms
//   completion / 3 MB      0.70 ms   2.90 ms
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

namespace Client = QuelboLanguageServerClient;

// A project holding one file of about `lines` lines: functions, a call of the
// first one (hovered) and an unfinished attribute at the end (completed).
struct Fixture {
    QTemporaryDir dir;
    QString project;
    QString file;
    QString text;
    int hoverLine = 0;
    int completionLine = 0;

    explicit Fixture(int lines)
    {
        project = dir.path();
        file = project + QStringLiteral("/big.py");
        QString body = QStringLiteral("import os\n\n");
        int line = 2;
        for (int i = 0; line < lines - 3; ++i) {
            body += QStringLiteral("def helper_%1(value: int) -> int:\n"
                                   "    total = value + %1\n"
                                   "    return total * 2\n\n").arg(i);
            line += 4;
        }
        hoverLine = line;
        body += QStringLiteral("print(helper_0(1))\n");
        completionLine = line + 1;
        body += QStringLiteral("os.pa\n");
        text = body;
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(text.toUtf8());
    }
};

Fixture &fixture(const std::string &size)
{
    static std::map<std::string, std::unique_ptr<Fixture>> made;
    auto &f = made[size];
    if (!f)
        f = std::make_unique<Fixture>(size == "2700-lines" ? 2700 : 145000); // 145,000 lines: about 3 MB
    return *f;
}

// Pyright over its standard streams, with the settings the request script gives it.
class DirectServer {
public:
    bool start(const QString &project)
    {
        const auto node = QuelboToolchain::executablePath(QStringLiteral("node"));
        const auto server = QuelboToolchain::pyrightLanguageServerPath();
        if (!node || !server)
            return false;
        process_.setWorkingDirectory(project);
        process_.start(*node, {*server, QStringLiteral("--stdio")});
        if (!process_.waitForStarted())
            return false;
        const QJsonObject capabilities{
            {QStringLiteral("workspace"), QJsonObject{{QStringLiteral("configuration"), true}, {QStringLiteral("workspaceFolders"), true}}},
            {QStringLiteral("textDocument"),
             QJsonObject{{QStringLiteral("publishDiagnostics"), QJsonObject{{QStringLiteral("versionSupport"), true}}},
                         {QStringLiteral("hover"), QJsonObject{{QStringLiteral("contentFormat"), QJsonArray{QStringLiteral("markdown"), QStringLiteral("plaintext")}}}}}}};
        const QString root = QUrl::fromLocalFile(project).toString();
        if (!request(QStringLiteral("initialize"),
                     QJsonObject{{QStringLiteral("processId"), QCoreApplication::applicationPid()},
                                 {QStringLiteral("rootUri"), root},
                                 {QStringLiteral("workspaceFolders"), QJsonArray{QJsonObject{{QStringLiteral("uri"), root}, {QStringLiteral("name"), QStringLiteral("p")}}}},
                                 {QStringLiteral("capabilities"), capabilities}}))
            return false;
        notify(QStringLiteral("initialized"), QJsonObject());
        notify(QStringLiteral("workspace/didChangeConfiguration"), QJsonObject{{QStringLiteral("settings"), QJsonObject{{QStringLiteral("python"), pythonSettings()}}}});
        return true;
    }

    ~DirectServer()
    {
        process_.kill();
        process_.waitForFinished();
    }

    // Opens the file and waits until the server has checked it.
    bool open(const QString &file, const QString &text)
    {
        uri_ = QUrl::fromLocalFile(file).toString();
        checked_ = false;
        notify(QStringLiteral("textDocument/didOpen"),
               QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_}, {QStringLiteral("languageId"), QStringLiteral("python")},
                                                                       {QStringLiteral("version"), 1}, {QStringLiteral("text"), text}}}});
        while (!checked_) {
            if (!readMessage())
                return false;
        }
        return true;
    }

    std::optional<QJsonValue> ask(const QString &method, int line, int column)
    {
        return request(method, QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_}}},
                                           {QStringLiteral("position"), QJsonObject{{QStringLiteral("line"), line}, {QStringLiteral("character"), column}}}});
    }

private:
    static QJsonObject pythonSettings()
    {
        return QJsonObject{{QStringLiteral("pythonPath"), QStringLiteral("/usr/bin/python3.11")},
                           {QStringLiteral("analysis"), QJsonObject{{QStringLiteral("diagnosticMode"), QStringLiteral("openFilesOnly")},
                                                                    {QStringLiteral("autoSearchPaths"), true},
                                                                    {QStringLiteral("useLibraryCodeForTypes"), true}}}};
    }

    void send(QJsonObject message)
    {
        message.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
        const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
        process_.write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    void notify(const QString &method, const QJsonObject &params)
    {
        send(QJsonObject{{QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
    }

    std::optional<QJsonValue> request(const QString &method, const QJsonObject &params)
    {
        const int id = nextId_++;
        send(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
        answer_.reset();
        answerId_ = id;
        while (!answer_) {
            if (!readMessage())
                return std::nullopt;
        }
        return answer_;
    }

    // Reads one message and acts on it; false when the server has gone.
    bool readMessage()
    {
        qsizetype headerEnd;
        while ((headerEnd = buffer_.indexOf("\r\n\r\n")) < 0) {
            if (!fill())
                return false;
        }
        const QByteArray header = buffer_.left(headerEnd);
        const qsizetype at = header.indexOf("Content-Length:");
        const qsizetype length = header.mid(at + 15).trimmed().split('\r').first().toLongLong();
        while (buffer_.size() < headerEnd + 4 + length) {
            if (!fill())
                return false;
        }
        const QJsonObject message = QJsonDocument::fromJson(buffer_.mid(headerEnd + 4, length)).object();
        buffer_.remove(0, headerEnd + 4 + length);
        const QString method = message.value(QStringLiteral("method")).toString();
        if (method.isEmpty()) {
            if (message.value(QStringLiteral("id")).toInt() == answerId_)
                answer_ = message.value(QStringLiteral("result"));
        } else if (message.contains(QStringLiteral("id"))) {
            // The server's own questions: its configuration, progress and registrations.
            QJsonValue result;
            if (method == QLatin1String("workspace/configuration")) {
                QJsonArray items;
                for (const QJsonValue &item : message.value(QStringLiteral("params"))[QStringLiteral("items")].toArray()) {
                    const QString section = item[QStringLiteral("section")].toString();
                    items.append(section == QLatin1String("python") ? QJsonValue(pythonSettings())
                                 : section == QLatin1String("python.analysis") ? pythonSettings().value(QStringLiteral("analysis"))
                                                                               : QJsonValue());
                }
                result = items;
            }
            send(QJsonObject{{QStringLiteral("id"), message.value(QStringLiteral("id"))}, {QStringLiteral("result"), result}});
        } else if (method == QLatin1String("textDocument/publishDiagnostics")
                   && message.value(QStringLiteral("params"))[QStringLiteral("uri")].toString() == uri_) {
            checked_ = true;
        }
        return true;
    }

    bool fill()
    {
        if (!process_.waitForReadyRead(60000))
            return false;
        buffer_ += process_.readAllStandardOutput();
        return true;
    }

    QProcess process_;
    QByteArray buffer_;
    QString uri_;
    int nextId_ = 1;
    int answerId_ = 0;
    std::optional<QJsonValue> answer_;
    bool checked_ = false;
};

struct Question {
    const char *feature;
    const char *method;
};

int lineOf(const Fixture &f, const Question &q)
{
    return QByteArrayView(q.feature) == "hover" ? f.hoverLine : f.completionLine;
}

int columnOf(const Question &q) { return QByteArrayView(q.feature) == "hover" ? 8 : 5; }

void server(benchmark::State &state, const std::string &size, Question q)
{
    Fixture &f = fixture(size);
    DirectServer direct;
    if (!direct.start(f.project) || !direct.open(f.file, f.text)) {
        state.SkipWithError("Pyright could not be started or did not check the file");
        return;
    }
    if (!direct.ask(QString::fromLatin1(q.method), lineOf(f, q), columnOf(q))) { // the first answer is not timed
        state.SkipWithError("Pyright gave no answer");
        return;
    }
    for (auto _ : state) {
        if (!direct.ask(QString::fromLatin1(q.method), lineOf(f, q), columnOf(q))) {
            state.SkipWithError("Pyright gave no answer");
            return;
        }
    }
}

bool askClient(benchmark::State &state, const Fixture &f, const Question &q)
{
    auto future = Client::featureRequest(f.project, f.file, f.text, lineOf(f, q), columnOf(q), QString::fromLatin1(q.feature), std::nullopt);
    future.waitForFinished();
    const auto reply = future.result();
    if (!reply || !reply->stdoutBytes.contains("\"ok\":true")) {
        state.SkipWithError(reply ? ("invalid reply: " + reply->stdoutBytes.left(300)).constData()
                                  : reply.error().errorDescription().toUtf8().constData());
        return false;
    }
    return true;
}

void client(benchmark::State &state, const std::string &size, Question q)
{
    if (!Client::isAvailable()) {
        state.SkipWithError("the bundled toolchain has no node or Pyright");
        return;
    }
    Fixture &f = fixture(size);
    // The server warm and the file checked before timing starts.
    if (!askClient(state, f, {"diagnostics", nullptr}) || !askClient(state, f, q))
        return;
    for (auto _ : state) {
        if (!askClient(state, f, q))
            return;
    }
}

void registerAll()
{
    const Question questions[] = {{"hover", "textDocument/hover"}, {"completion", "textDocument/completion"}};
    for (const std::string size : {"2700-lines", "3MB"}) {
        for (const Question &q : questions) {
            const std::string tail = std::string(q.feature) + "/" + size;
            benchmark::RegisterBenchmark(("Server/" + tail).c_str(), [size, q](benchmark::State &state) { server(state, size, q); })
                ->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
            benchmark::RegisterBenchmark(("Client/" + tail).c_str(), [size, q](benchmark::State &state) { client(state, size, q); })
                ->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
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
    std::printf("file sizes: 2700-lines %lld bytes, 3MB %lld bytes\n", qint64(fixture("2700-lines").text.toUtf8().size()),
                qint64(fixture("3MB").text.toUtf8().size()));
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Client::closeProject(fixture("2700-lines").project);
    Client::closeProject(fixture("3MB").project);
    return 0;
}
