/*
 * Runs a real Helper process in a temporary home and gives tests the means to talk to it, read its
 * log and stop it. The fixture's client and its readiness probe use the same socket path that the
 * process is told to listen on. Constructing the fixture launches nothing: start() or startWith()
 * must come before requests, and the destructor drops the client before it stops the process. A
 * second kind of client runs as a separate Python process, so that a test can close its connection
 * or kill it independently of the test process. The free functions prepare project folders, run
 * programs and wait for pid files.
 */
#include "StandInHelper.h"

#include <QDirIterator>

#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Reads requests as JSON lines on standard input; writes each awaited reply's
// body as a JSON line. The path "drop" closes the connection, the program
// lives on.
const char *otherClientProgram = R"(
import base64, json, socket, struct, sys
connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
connection.connect(sys.argv[1])
def exactly(count):
    data = b''
    while len(data) < count:
        more = connection.recv(count - len(data))
        if not more:
            sys.exit(3)
        data += more
    return data
for number, line in enumerate(sys.stdin):
    request = json.loads(line)
    if request['path'] == 'drop':
        connection.close()
        continue
    body = base64.b64encode(json.dumps(request['body']).encode()).decode()
    frame = json.dumps({'id': 'other-%d' % number, 'method': 'POST', 'path': request['path'], 'body': body}).encode()
    connection.sendall(struct.pack('>I', len(frame)) + frame)
    if request['wait']:
        reply = json.loads(exactly(struct.unpack('>I', exactly(4))[0]))
        print(base64.b64decode(reply['body']).decode(), flush=True)
)";

} // namespace

// After "-c", Python sees the socket path as sys.argv[1]. Its errors go to the test's own error
// output, which leaves standard output to the replies. On return the program may not have
// connected yet; requests written meanwhile wait in its input pipe.
OtherClient::OtherClient(const QString &socketPath)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3.11"), {QStringLiteral("-c"), QString::fromUtf8(otherClientProgram), socketPath});
    process_.waitForStarted(10000);
}

OtherClient::~OtherClient()
{
    kill();
}

void OtherClient::write(const QString &path, const QJsonObject &body, bool wait)
{
    // Compact JSON holds no raw line break, so one request is exactly one line for the Python
    // loop. A drop, for example, becomes {"body":{},"path":"drop","wait":false}.
    const QJsonObject line{{QStringLiteral("path"), path}, {QStringLiteral("body"), body}, {QStringLiteral("wait"), wait}};
    process_.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    // QProcess buffers writes; waiting here pushes them out without a running event loop.
    process_.waitForBytesWritten(10000);
}

std::optional<QJsonObject> OtherClient::request(const QString &path, const QJsonObject &body)
{
    write(path, body, true);
    QElapsedTimer timer;
    timer.start();
    // Waits for a whole line, so a partly received reply is not parsed. The result is empty after
    // 60 seconds in total or once the program has ended, as it does when the connection closes in
    // the middle of a reply.
    while (!process_.canReadLine()) {
        if (timer.elapsed() > 60000 || process_.state() == QProcess::NotRunning)
            return std::nullopt;
        process_.waitForReadyRead(1000);
    }
    return QJsonDocument::fromJson(process_.readLine()).object();
}

void OtherClient::send(const QString &path, const QJsonObject &body)
{
    write(path, body, false);
}

// The Python process stays alive with its socket closed. A later request on it would fail in
// sendall and end the program.
void OtherClient::dropConnection()
{
    write(QStringLiteral("drop"), {}, false);
}

// Waiting also reaps the process, so its pid does not linger as a zombie. A repeated call does
// nothing, which lets the destructor follow an explicit kill.
void OtherClient::kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(10000);
}

qint64 waitForPidFile(const QString &path)
{
    qint64 pid = 0;
    waitUntil([&] {
        QFile file(path);
        // The shell creates the file before it writes the number, so an empty file counts as 0 and
        // is polled again; "4711\n" gives 4711. If the wait runs out, the caller gets 0.
        pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
        return pid > 0;
    });
    return pid;
}

// Keys are paths relative to the project folder and may name subfolders: "src/a.txt" creates src
// first. An existing file is overwritten.
QString makeProject(const QString &root, const QString &name, const QMap<QString, QString> &files)
{
    const QString folder = QDir(root).filePath(name);
    QDir().mkpath(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(folder).filePath(it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value().toUtf8());
    }
    return folder;
}

// Returns the exit code, or -1 if the program could not start, took longer than 120 seconds or
// crashed. The output, standard and error streams merged, is left untouched when the wait fails.
int runProgram(const QString &program, const QStringList &arguments, const QString &directory, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

StandInHelper::StandInHelper()
{
    // Where an installed Helper lives: a user who has the Helper has this
    // folder, and a new project that brings a .venv then runs it.
    QDir().mkpath(home.dataHome() + QStringLiteral("/QuelboHelper"));
    makeClient();
}

void StandInHelper::reconnect()
{
    // Assignment alone would build the new client while the old one still existed; the reset ends
    // the old one first.
    client_.reset();
    makeClient();
}

// The caller owns the result, and reconnect() does not touch it. The endpoint is captured by
// value, so the transport does not refer back to this local variable.
std::unique_ptr<QuelboHelperClient> StandInHelper::makeOwnClient() const
{
    QuelboHelperEndpoint endpoint;
    endpoint.socketPath = socketPath();
    endpoint.executablePath = executable();
    endpoint.startOnDemand = false;
    return std::make_unique<QuelboHelperClient>(std::make_shared<QuelboHelperSocketTransport>([endpoint] { return endpoint; }));
}

void StandInHelper::makeClient()
{
    client_ = makeOwnClient();
}

StandInHelper::~StandInHelper()
{
    client_.reset();
    stop();
}

// Symbolic links are resolved; a binary that has not been built gives an empty path.
QString StandInHelper::executable()
{
    return QFileInfo(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper")).canonicalFilePath();
}

QString StandInHelper::socketPath() const
{
    return QDir(home.runtimeDir()).filePath(QStringLiteral("sock"));
}

bool StandInHelper::start(const QString &limits)
{
    // Empty limits keep whatever environment was set on process_ before. Other limits replace it
    // with the system environment plus this one variable.
    if (!limits.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUELBO_HELPER_LIMITS"), limits);
        process_.setProcessEnvironment(environment);
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test process that crashes or is killed takes its Helper with it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Linux ties the death signal to the thread that starts the child, not to the whole process,
    // so a short-lived thread calling this would end the Helper when it finished.
    process_.start(executable(), {QStringLiteral("--socket"), socketPath()});
    if (!process_.waitForStarted(10000))
        return false;
    // A started process need not be listening yet, so readiness means that a connection succeeds.
    // The probe's descriptor is closed at once.
    return waitUntil([this] {
        auto fd = QuelboHelperSocket::connectTo(socketPath());
        if (!fd)
            return false;
        ::close(*fd);
        return true;
    });
}

bool StandInHelper::startWith(const QMap<QString, QString> &variables)
{
    // QProcess reads its environment at launch, so it must be set before start(). A given variable
    // replaces a system one of the same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    process_.setProcessEnvironment(environment);
    return start();
}

QString StandInHelper::logText(qint64 helperPid) const
{
    // The Helper's own log file, in the temporary home's caches.
    QString text;
    // Pid 4711 looks for "*-4711.log"; the dash keeps 711 from matching it. With pid 0 the running
    // process_ is meant, and since processId() is 0 once that has ended, reading its log
    // afterwards needs the pid passed in.
    QDirIterator files(home.cacheHome(), {QStringLiteral("*-%1.log").arg(helperPid ? helperPid : process_.processId())},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

int StandInHelper::timesSeenLivingOn(qint64 pid) const
{
    // Counts a sentence in this Helper's log, so the wording here must match the logged text. The
    // words around the number keep 42 from also counting 142.
    return int(logText().count(QStringLiteral("client process %1 dropped its connection and lives on").arg(pid)));
}

void StandInHelper::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Asks with SIGTERM first so the Helper can shut down by itself, and kills it only after 10
    // seconds.
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

StandInHelper::Reply StandInHelper::post(const QString &path, const QJsonObject &body, double timeout)
{
    return send(QStringLiteral("POST"), path, body, timeout);
}

// A transport failure fails the test without stopping it and returns a default Reply. A reply with
// an error status is no failure here: callers check the status. A body that is not a JSON object
// comes back as an empty object.
StandInHelper::Reply StandInHelper::send(const QString &method, const QString &path, const QJsonObject &body, double timeout)
{
    const auto result = client_->send(client_->makeJsonRequest(path, method, body, timeout));
    if (!result) {
        ADD_FAILURE() << "transport failed for " << method.toStdString() << " " << path.toStdString() << ": "
                      << quelboExternalHelperErrorMessage(result.error()).toStdString();
        return {};
    }
    return {result->response.statusCode, QJsonDocument::fromJson(result->body).object()};
}

QList<QJsonObject> expectRepliesAreRecords(StandInHelper &helper, const QList<RecordCase> &cases)
{
    QList<QJsonObject> replies;
    for (const RecordCase &c : cases) {
        const auto reply = helper.send(c.method, c.path, c.body, 60);
        EXPECT_EQ(reply.status, 200) << c.path.toStdString();
        // A field that throughRecord drops or changes shows up as a difference: {"a":1,"b":2}
        // coming back as {"a":1} fails. A failed case does not end the loop, and its reply is
        // appended too, so replies keep the order and indexes of cases.
        EXPECT_EQ(reply.body, c.throughRecord(reply.body))
            << c.path.toStdString() << ": " << QJsonDocument(reply.body).toJson().toStdString();
        replies.append(reply.body);
    }
    return replies;
}
