// links: quelbo_runtime quelbo_platform
//
// What a warm language request costs beside the language server's own
// answer, for a 2,700-line file and a 3 MB file, in the same run:
//   Server   Pyright itself, spoken to directly over its standard streams by
//            this process: the file opened once, then the question asked
//            again and again (the time from writing the request to reading
//            its answer);
//   Client   the same question through the application's client, its warm
//            server and the request script.
// Each question is asked on the unchanged file (as when the user hovers over
// name after name) and after an edit (as while typing: line 1 changes, the
// edit sent to Pyright as a ranged change, the text to the client whole, as
// the editors hand it). Diagnostics after an edit are timed on the smaller
// file two ways for Pyright: waiting for what it publishes, and asking for
// them ("textDocument/diagnostic"). The "completions" column is the number of
// completions answered, the same both ways (Pyright offers none at the end
// of the 3 MB file: the module is too complex for it to follow). Run from the
// build folder: bench/bench_language_request_overhead (the resources are found
// through QUELBO_RESOURCES, defaulting to <build>/share/quelbo).
//
// Recorded 2026-12-19 (15 cores shared, load average 14-20, RelWithDebInfo),
// per request, before and after edits went to the request script as the one
// edit and its diagnostics were asked for:
//                                     before               after
//                                  server    client     server    client
//   hover / 2,700 lines             1.05 ms   3.40 ms    0.68 ms   3.51 ms
//   completion / 2,700              3.91 ms   7.06 ms    3.76 ms   6.37 ms
//   completion after edit / 2,700  57.9 ms   81.8 ms    60.2 ms   67.9 ms
//   hover / 3 MB                    1.85 ms   4.41 ms    1.73 ms   6.98 ms
//   completion / 3 MB               0.98 ms   2.90 ms    1.69 ms   5.33 ms
//   completion after edit / 3 MB   16.8 s    18.8 s     15.5 s    19.2 s
//   diagnostics after edit / 2,700:
//     Pyright published             539 ms               602 ms
//     Pyright asked                 271 ms               316 ms
//     client                                  556 ms               375 ms
// Warm diagnostics waited for what Pyright publishes, which it does only a
// quarter of a second after the last edit and after a check on its second
// thread: 2.05x of Pyright asked before, 1.19x after. Completion after an edit
// of the 3 MB file is Pyright reading the file again (1.24x). On unchanged
// text the client adds about 3 ms to any answer, whatever the file's size
// (the request script's turn and the thread hops). Pyright's first check of
// the 3 MB file takes it 12-34 s by the machine's load: requests on it now
// have 30 s and 30 s more a MiB, where a flat 25 s left them unanswered
// under load.
//
// Where the fixed cost on unchanged text went, timed along the path in a
// bench build (3 MB file, medians of 60 requests, before the changes below):
// 0.55 ms measuring the document's UTF-8 size (the same shared text, asked
// again: now remembered by its shared data); 0.03 ms handing the request to
// a worker and 0.05 ms waking it again for the answer (the servers' thread
// now finishes the future itself); 0.06 ms reading the script to learn that
// it serves (now only when the file changed); 0.3 ms in the script before the
// question goes out, 0.07 ms of it the stat calls that tell whether the
// environment changed (now made while Pyright answers; a server started
// before the change is not believed) and Pyright woken twice a message, the
// header apart (now once). What is left is mostly the wake-ups: six between
// this process's threads, the script and Pyright, against two when Pyright
// is asked directly, each 0.05-0.1 ms on this machine, and the script's own
// turn (reading the request, the files changed on disk, about 0.2 ms). The
// JIT made no measurable difference to that turn (the same CPU time a
// request with and without --jitless), so the script keeps --jitless.
// SideBySide asks both ways turn about in one loop, so that both see the
// same machine; Pyright is given the client's search folders and completion
// settings, as the script gives them. Recorded 2026-12-19 (15 cores shared,
// load average 6-9), medians of six runs alternating before (the client,
// pool and script as they were) and after, ratio client/Pyright:
//                                     before                after
//   SideBySide completion / 2,700     1.89x                 1.62x
//   SideBySide completion / 3 MB      2.63x (3.25 ms)       2.19x (2.90 ms)
//   Client completion / 2,700         3.99 ms               3.85 ms
//   Client completion / 3 MB          3.83 ms               1.84 ms
//   Server completion / 3 MB          1.14 ms               0.84 ms
// Completion on the unchanged 3 MB file stayed a little over twice Pyright's
// own time on that loaded machine; the 2,700-line file was within it.
//
// Then, timed along the path once more (3 MB file, medians of 40 requests,
// before -> after): the script's stamp read without the file's time as a
// local date (27 -> 7 us) and the trust store parsed only when it changed
// (the request object 66 -> 41 us); the request written to the script by
// the thread that asks, on a socket of the session's own, instead of after
// a hand-over to the servers' thread and a turn of its event loop (about
// 0.1 ms), and that thread woken only when it must time the request out
// first or write what the socket did not take at once; in the script,
// lines split without readline, and the server script not looked for again
// while a server started from it runs (72 -> 20 us). What is left: five
// wake-ups (caller, script, Pyright, script, servers' thread, caller)
// against two, 0.1-0.15 ms each here, and the script's turns, some 0.45 ms
// before the question goes out and after the answer comes in, most of it
// node's own stream code (the script spends about 0.9 ms of CPU a request,
// with the JIT or without).
// Recorded 2026-12-20, 15 cores, in three sittings that each alternated two
// builds run for run (before against the socket write without the wake-up
// change, that against after, before against after), 40 requests each way
// a run. A run's ratio moves by up to 0.3 from one run to the next on this
// machine, so the figures are over all runs of a build: median ratio
// client/Pyright (range, runs over 2x):
//                                     before                 after
//   quiet (load 1-3), 12 runs each
//     SideBySide completion / 3 MB    1.88x (1.56-2.12, 1)   1.75x (1.55-1.84, 0)
//     SideBySide completion / 2,700   1.54x (1.35-1.79)      1.46x (1.24-1.63)
//   eight busy loops beside (load 9), 8 runs each
//     SideBySide completion / 3 MB    2.03x (1.59-2.31, 4)   1.72x (1.31-1.86, 0)
//     SideBySide completion / 2,700   1.59x (1.43-1.75)      1.49x (1.30-1.60)
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "libs/platform/QuelboResources.h"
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

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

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
                         {QStringLiteral("completion"), QJsonObject{{QStringLiteral("completionItem"), QJsonObject{{QStringLiteral("snippetSupport"), false},
                                                                                                                   {QStringLiteral("documentationFormat"), QJsonArray{QStringLiteral("plaintext")}}}}}},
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
        version_ = 1;
        notify(QStringLiteral("textDocument/didOpen"),
               QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_}, {QStringLiteral("languageId"), QStringLiteral("python")},
                                                                       {QStringLiteral("version"), version_}, {QStringLiteral("text"), text}}}});
        return waitPublished();
    }

    // Replaces the first `length` characters of a line, as one typed edit.
    void edit(int line, int length, const QString &text)
    {
        const auto position = [line](int character) {
            return QJsonObject{{QStringLiteral("line"), line}, {QStringLiteral("character"), character}};
        };
        notify(QStringLiteral("textDocument/didChange"),
               QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_}, {QStringLiteral("version"), ++version_}}},
                           {QStringLiteral("contentChanges"),
                            QJsonArray{QJsonObject{{QStringLiteral("range"), QJsonObject{{QStringLiteral("start"), position(0)}, {QStringLiteral("end"), position(length)}}},
                                                   {QStringLiteral("text"), text}}}}});
    }

    // Waits for the diagnostics the server publishes of the current version.
    bool waitPublished()
    {
        while (publishedVersion_ < version_) {
            if (!readMessage())
                return false;
        }
        return true;
    }

    // Asks for the diagnostics of the current version.
    bool pull()
    {
        return request(QStringLiteral("textDocument/diagnostic"),
                       QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_}}}})
            .has_value();
    }

    std::optional<QJsonValue> ask(const QString &method, int line, int column)
    {
        return request(method, QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_}}},
                                           {QStringLiteral("position"), QJsonObject{{QStringLiteral("line"), line}, {QStringLiteral("character"), column}}}});
    }

private:
    // The search folders the client hands the script, so that both ways
    // Pyright resolves imports through the same folders.
    static QJsonObject pythonSettings()
    {
        static const QStringList extraPaths =
            Client::extraPaths(QuelboResources::root(), QuelboToolchainFolder(QuelboToolchain::toolchainRootURL()));
        return QJsonObject{{QStringLiteral("pythonPath"), QStringLiteral("/usr/bin/python3.11")},
                           {QStringLiteral("analysis"), QJsonObject{{QStringLiteral("extraPaths"), QJsonArray::fromStringList(extraPaths)},
                                                                    {QStringLiteral("diagnosticMode"), QStringLiteral("openFilesOnly")},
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
            publishedVersion_ = message.value(QStringLiteral("params"))[QStringLiteral("version")].toInt(version_);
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
    int version_ = 0;
    int publishedVersion_ = 0;
};

struct Question {
    const char *feature;
    const char *method;  // none: diagnostics
};

int lineOf(const Fixture &f, const Question &q)
{
    return QByteArrayView(q.feature) == "hover" ? f.hoverLine : f.completionLine;
}

int columnOf(const Question &q) { return QByteArrayView(q.feature) == "hover" ? 8 : 5; }

// What happens between two timed requests: nothing, or the user types on
// line 1 (empty in the fixture), which keeps every other position.
enum class Between { nothing, edit };

QString comment(int edit) { return QStringLiteral("# edit %1").arg(edit); }

QString editedText(const Fixture &f, int edit)
{
    const qsizetype line1 = f.text.indexOf(u'\n') + 1;
    return f.text.first(line1) + comment(edit) + f.text.sliced(line1);
}

// How Pyright is asked for diagnostics when spoken to directly: waiting for
// what it publishes (a quarter of a second after the last edit at least), or
// asking for them, which checks the file at once.
enum class Diagnostics { published, asked };

// The number of completions of an answer, shown beside the time: both ways
// must be answering the same.
int completionCount(const QJsonValue &result)
{
    return int((result.isArray() ? result.toArray() : result[QStringLiteral("items")].toArray()).size());
}

bool askDirect(benchmark::State &state, DirectServer &direct, const Fixture &f, const Question &q, Diagnostics diagnostics)
{
    if (!q.method)
        return diagnostics == Diagnostics::published ? direct.waitPublished() : direct.pull();
    const auto answer = direct.ask(QString::fromLatin1(q.method), lineOf(f, q), columnOf(q));
    if (answer && QByteArrayView(q.feature) == "completion")
        state.counters["completions"] = completionCount(*answer);
    return answer.has_value();
}

void server(benchmark::State &state, const std::string &size, Question q, Between between,
            Diagnostics diagnostics = Diagnostics::published)
{
    Fixture &f = fixture(size);
    DirectServer direct;
    if (!direct.start(f.project) || !direct.open(f.file, f.text)) {
        state.SkipWithError("Pyright could not be started or did not check the file");
        return;
    }
    if (!askDirect(state, direct, f, q, Diagnostics::asked)) { // the first answer is not timed
        state.SkipWithError("Pyright gave no answer");
        return;
    }
    int edit = 0;
    for (auto _ : state) {
        if (between == Between::edit) {
            direct.edit(1, edit == 0 ? 0 : int(comment(edit).size()), comment(edit + 1));
            ++edit;
        }
        if (!askDirect(state, direct, f, q, diagnostics)) {
            state.SkipWithError("Pyright gave no answer");
            return;
        }
    }
}

bool askClient(benchmark::State &state, const Fixture &f, const QString &text, const Question &q)
{
    auto future = Client::featureRequest(f.project, f.file, text, lineOf(f, q), columnOf(q), QString::fromLatin1(q.feature), std::nullopt);
    future.waitForFinished();
    const auto reply = future.result();
    if (!reply || !reply->stdoutBytes.contains("\"ok\":true")) {
        state.SkipWithError(reply ? ("invalid reply: " + reply->stdoutBytes.left(300)).constData()
                                  : reply.error().errorDescription().toUtf8().constData());
        return false;
    }
    if (QByteArrayView(q.feature) == "completion")
        state.counters["completions"] = completionCount(QJsonDocument::fromJson(reply->stdoutBytes)[QStringLiteral("completions")]);
    return true;
}

void client(benchmark::State &state, const std::string &size, Question q, Between between)
{
    if (!Client::isAvailable()) {
        state.SkipWithError("the bundled toolchain has no node or Pyright");
        return;
    }
    Fixture &f = fixture(size);
    // The server warm and the file checked before timing starts.
    if (!askClient(state, f, f.text, {"diagnostics", nullptr}) || !askClient(state, f, f.text, q))
        return;
    int edit = 0;
    for (auto _ : state) {
        if (!askClient(state, f, between == Between::edit ? editedText(f, ++edit) : f.text, q))
            return;
    }
    // The next benchmark finds the file as the fixture has it.
    if (between == Between::edit && !askClient(state, f, f.text, q))
        return;
}

// Both ways at once: Pyright spoken to directly and the client, each warm,
// asked the same question on the unchanged file turn about (which goes first
// alternates), so that both see the same machine. The time is the client's;
// the counters are the medians of each way and their ratio.
void sideBySide(benchmark::State &state, const std::string &size, Question q)
{
    if (!Client::isAvailable()) {
        state.SkipWithError("the bundled toolchain has no node or Pyright");
        return;
    }
    Fixture &f = fixture(size);
    DirectServer direct;
    if (!direct.start(f.project) || !direct.open(f.file, f.text) || !askDirect(state, direct, f, q, Diagnostics::asked)) {
        state.SkipWithError("Pyright could not be started or gave no answer");
        return;
    }
    if (!askClient(state, f, f.text, {"diagnostics", nullptr}) || !askClient(state, f, f.text, q))
        return;
    std::vector<double> server;
    std::vector<double> client;
    QElapsedTimer timer;
    const auto timed = [&timer](std::vector<double> &into, auto &&ask) {
        timer.start();
        const bool answered = ask();
        into.push_back(double(timer.nsecsElapsed()) / 1e6);
        return answered;
    };
    for (auto _ : state) {
        const auto askServer = [&] { return askDirect(state, direct, f, q, Diagnostics::asked); };
        const auto askTheClient = [&] { return askClient(state, f, f.text, q); };
        const bool serverFirst = server.size() % 2 == 0;
        const bool answered = serverFirst ? timed(server, askServer) && timed(client, askTheClient)
                                          : timed(client, askTheClient) && timed(server, askServer);
        if (!answered) {
            state.SkipWithError("no answer");
            return;
        }
        state.SetIterationTime(client.back() / 1000);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["server_ms"] = median(server);
    state.counters["client_ms"] = median(client);
    state.counters["ratio"] = median(server) > 0 ? median(client) / median(server) : 0.0;
}

void registerAll()
{
    const auto add = [](const std::string &name, auto run, int iterations = 20) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    };
    const Question hover{"hover", "textDocument/hover"};
    const Question completion{"completion", "textDocument/completion"};
    const Question diagnostics{"diagnostics", nullptr};
    for (const std::string size : {"2700-lines", "3MB"}) {
        for (const Question &q : {hover, completion}) {
            const std::string tail = std::string(q.feature) + "/" + size;
            add("Server/" + tail, [size, q](benchmark::State &state) { server(state, size, q, Between::nothing); });
            add("Client/" + tail, [size, q](benchmark::State &state) { client(state, size, q, Between::nothing); });
        }
        // Pyright takes many seconds to answer about a 3 MB file it was just
        // sent an edit of: five of those are enough.
        const std::string tail = "completion-after-edit/" + size;
        const int iterations = size == "3MB" ? 5 : 20;
        add("Server/" + tail, [size, completion](benchmark::State &state) { server(state, size, completion, Between::edit); }, iterations);
        add("Client/" + tail, [size, completion](benchmark::State &state) { client(state, size, completion, Between::edit); }, iterations);
    }
    for (const std::string size : {"2700-lines", "3MB"}) {
        benchmark::RegisterBenchmark(("SideBySide/completion/" + size).c_str(),
                                     [size, completion](benchmark::State &state) { sideBySide(state, size, completion); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(40)
            ->UseManualTime();
    }
    // Diagnostics after each edit, on the file of everyday size (a 3 MB file
    // takes Pyright tens of seconds a check).
    const std::string size = "2700-lines";
    add("Server/diagnostics-after-edit-published/" + size, [size, diagnostics](benchmark::State &state) {
        server(state, size, diagnostics, Between::edit, Diagnostics::published);
    });
    add("Server/diagnostics-after-edit-asked/" + size, [size, diagnostics](benchmark::State &state) {
        server(state, size, diagnostics, Between::edit, Diagnostics::asked);
    });
    add("Client/diagnostics-after-edit/" + size,
        [size, diagnostics](benchmark::State &state) { client(state, size, diagnostics, Between::edit); });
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
