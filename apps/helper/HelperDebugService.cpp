#include "apps/helper/HelperDebugService.h"

#include "libs/utilities/QuelboChildProcess.h"
#include "apps/helper/HelperClientProcess.h"
#include "apps/helper/HelperPythonEnvironment.h"
#include "apps/helper/HelperRequestPool.h"
#include "libs/helper_protocol/QuelboHelperDebugTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <cerrno>
#include <mutex>
#include <set>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HelperDebugService {

namespace {

constexpr int sessionLimit = 8;
// Each program's child processes, debugged alongside it, up to this many at once.
constexpr int childSessionLimit = 32;
// Messages the client has not read yet are kept up to this many; a client
// that falls further behind is told its read was truncated.
constexpr qsizetype keptMessageLimit = 20000;

// A session talks to the adapter either through the adapter's own
// standard input and output, or (for a child process of the debugged
// program) through a connection to the port the adapter named for it.
struct Session {
    std::shared_ptr<QuelboChildProcess> process;
    int socket = -1;                // a child's connection; closed with the session's last owner
    QString parent;                 // a child's: the session of the adapter it connects to
    QString pythonExecutable;
    QString workingDirectory;
    HelperClientProcess::Id owner = 0;
    std::mutex writeLock;           // one message at a time on the adapter's input
    std::mutex lock;                // guards the fields below
    QByteArray pending;             // adapter output not yet a whole message
    qint64 stdoutCursor = 0;
    std::deque<QByteArray> messages;
    qint64 firstMessage = 0;        // the cursor of messages.front()
    bool socketEnded = false;
    std::mutex portsLock;           // guards attachPorts alone, so an attach never waits on a read
    std::set<int> attachPorts;      // the ports the adapter offered for child processes

    ~Session()
    {
        if (socket >= 0)
            ::close(socket);
    }
    bool isFinished() const { return process ? process->isFinished() : socketEnded; }
    void stop()
    {
        if (process)
            process->stop();
        else
            ::shutdown(socket, SHUT_RDWR); // wakes a read waiting on it
    }
};

std::mutex storeLock;
std::map<QString, std::shared_ptr<Session>> sessions;

std::shared_ptr<Session> find(const QString &id)
{
    std::lock_guard guard(storeLock);
    auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : it->second;
}

HelperReply unknownSession()
{
    return HelperReply::failure(QStringLiteral("The debug session has ended or does not exist."));
}

// The folder to put on the import path for a debugpy package given either
// as the package folder itself or as the folder that holds it.
std::optional<QString> debugpyImportRoot(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QDir given(path);
    if (given.dirName() == QLatin1String("debugpy") && QFileInfo(given.filePath(QStringLiteral("__init__.py"))).isFile())
        return QFileInfo(given.absolutePath()).absolutePath();
    if (QFileInfo(given.filePath(QStringLiteral("debugpy/__init__.py"))).isFile())
        return given.absolutePath();
    return std::nullopt;
}

// The port of a "debugpyAttach" event: the adapter waits there for a
// client to debug a child process of the program.
std::optional<int> attachPortOf(const QByteArray &message)
{
    if (!message.contains("debugpyAttach"))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(message).object();
    if (object.value(QLatin1String("type")) != QLatin1String("event")
        || object.value(QLatin1String("event")) != QLatin1String("debugpyAttach"))
        return std::nullopt;
    const QJsonValue port = object.value(QLatin1String("body")).toObject().value(QLatin1String("connect")).toObject().value(
        QLatin1String("port"));
    if (!port.isDouble() || port.toInt() <= 0 || port.toInt() > 65535)
        return std::nullopt;
    return port.toInt();
}

// Reads what a child's connection has ready, waiting up to wait for the first bytes.
bool readSocket(Session &session, std::chrono::milliseconds wait)
{
    if (session.socketEnded)
        return false;
    pollfd ready{session.socket, POLLIN, 0};
    if (::poll(&ready, 1, int(wait.count())) <= 0)
        return false;
    bool any = false;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::recv(session.socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) {
            session.pending.append(buffer, count);
            any = true;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            session.socketEnded = true;
        break;
    }
    return any;
}

// Moves whatever the adapter has written since the last look into whole messages.
// Returns whether anything new arrived on standard output.
bool collect(Session &session, std::chrono::milliseconds wait, QByteArray *stderrBytes, qint64 *stderrCursor)
{
    bool arrived = false;
    if (session.process) {
        const auto output = session.process->read(session.stdoutCursor, *stderrCursor, wait);
        session.pending.append(output.stdoutBytes);
        session.stdoutCursor = output.stdoutCursor;
        stderrBytes->append(output.stderrBytes);
        *stderrCursor = output.stderrCursor;
        arrived = !output.stdoutBytes.isEmpty();
    } else {
        arrived = readSocket(session, wait);
    }
    for (QByteArray &message : takeFramedMessages(session.pending)) {
        if (const auto port = attachPortOf(message)) {
            std::lock_guard guard(session.portsLock);
            session.attachPorts.insert(*port);
        }
        session.messages.push_back(std::move(message));
    }
    while (qsizetype(session.messages.size()) > keptMessageLimit) {
        session.messages.pop_front();
        ++session.firstMessage;
    }
    return arrived;
}

// How often a watch looks whether its session is still open.
constexpr std::chrono::seconds watchInterval{1};

// Closes the session once its client's process has ended, however long the
// client keeps its connection or how long ago it dropped it. Returns false
// when the client is gone already. Without a descriptor or a thread to spare,
// the session ends with its client's connection as before.
bool watchOwner(const QString &id, HelperClientProcess::Id owner)
{
    const int handle = HelperClientProcess::openHandle(owner);
    if (handle < 0)
        return errno != ESRCH;
    const bool started = HelperRequestPool::startDetachedThread([id, owner, handle] {
        for (;;) {
            if (HelperClientProcess::waitForEnd(handle, watchInterval)) {
                HelperClientProcess::markEnded(owner);
                closeOwnedBy(owner);
                break;
            }
            if (!find(id))
                break; // closed by its client
        }
        ::close(handle);
    });
    if (!started)
        ::close(handle);
    return true;
}

// Takes the sessions the test picks out of the store, then stops them
// outside the store's lock.
void closeWhere(const std::function<bool(const QString &, const Session &)> &picked)
{
    std::vector<std::shared_ptr<Session>> ending;
    {
        std::lock_guard guard(storeLock);
        for (auto it = sessions.begin(); it != sessions.end();) {
            if (picked(it->first, *it->second)) {
                ending.push_back(it->second);
                it = sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &session : ending)
        session->stop();
}

} // namespace

QList<QByteArray> takeFramedMessages(QByteArray &buffer)
{
    QList<QByteArray> messages;
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        qint64 length = -1;
        for (const QByteArray &line : buffer.left(headerEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
                bool ok = false;
                const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&ok);
                if (ok && value >= 0)
                    length = value;
            }
        }
        if (length < 0) {
            // A header without a length cannot be framed: skip it.
            buffer.remove(0, headerEnd + 4);
            continue;
        }
        if (buffer.size() < headerEnd + 4 + length)
            break;
        messages.append(buffer.mid(headerEnd + 4, length));
        buffer.remove(0, headerEnd + 4 + length);
    }
    return messages;
}

HelperReply start(const QJsonObject &body)
{
    auto environment = HelperPythonEnvironment::resolveForRequest(body);
    if (!environment)
        return HelperReply::failure(environment.error());
    {
        std::lock_guard guard(storeLock);
        const auto adapters = std::count_if(sessions.begin(), sessions.end(),
                                            [](const auto &entry) { return entry.second->process != nullptr; });
        if (adapters >= sessionLimit)
            return HelperReply::failure(QStringLiteral("Quelbo Helper already runs %1 debug sessions. Stop one, then try again.")
                                            .arg(sessionLimit));
    }
    QString workingDirectory = HelperBody::textOr(body, "workingDirectoryPath");
    if (workingDirectory.isEmpty() || !QFileInfo(workingDirectory).isDir())
        workingDirectory = environment->projectPath;

    QuelboChildProcess::Spec spec;
    spec.workingDirectory = workingDirectory;
    spec.keepInputOpen = true;
    QMap<QString, QString> variables;
    if (const auto root = debugpyImportRoot(HelperBody::textOr(body, "bundledDebugpyPath"))) {
        // The bundled adapter runs with the project's own interpreter.
        spec.program = environment->pythonExecutable;
        variables.insert(QStringLiteral("PYTHONPATH"), *root);
    } else {
        // Without a bundle, the system's debugpy package serves.
        spec.program = HelperPythonEnvironment::systemPython();
    }
    spec.arguments = {QStringLiteral("-m"), QStringLiteral("debugpy.adapter")};
    spec.environment = environment->childEnvironment(variables);
    auto process = QuelboChildProcess::start(spec);
    if (!process)
        return HelperReply::failure(QStringLiteral("The debug adapter could not start: %1").arg(process.error()));

    auto session = std::make_shared<Session>();
    session->process = *process;
    session->pythonExecutable = environment->pythonExecutable;
    session->workingDirectory = workingDirectory;
    session->owner = HelperClientProcess::current();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        std::lock_guard guard(storeLock);
        sessions.emplace(id, session);
    }
    // Its client died while it started: nobody will close it.
    if (session->owner != 0 && (HelperClientProcess::hasEnded(session->owner) || !watchOwner(id, session->owner)))
        closeOwnedBy(session->owner);
    return HelperReply::ok(QuelboHelperWire::DebugSessionStart{id, environment->pythonExecutable, workingDirectory, true}.toJson());
}

HelperReply write(const QJsonObject &body)
{
    const auto session = find(HelperBody::textOr(body, "sessionID"));
    if (!session)
        return unknownSession();
    const auto message = HelperBody::base64(body, "message");
    if (!message || message->isEmpty())
        return HelperReply::failure(QStringLiteral("The debug message is missing or not Base64."));
    // A message may come framed already; a bare body gets its header here.
    QByteArray framed = *message;
    if (!framed.startsWith("Content-Length:"))
        framed.prepend("Content-Length: " + QByteArray::number(message->size()) + "\r\n\r\n");
    std::lock_guard guard(session->writeLock);
    if (session->process) {
        if (auto written = session->process->writeInput(framed); !written)
            return HelperReply::failure(QStringLiteral("The debug adapter no longer reads messages: %1").arg(written.error()));
        return HelperReply::ok();
    }
    for (qsizetype sent = 0; sent < framed.size();) {
        const ssize_t count = ::send(session->socket, framed.constData() + sent, size_t(framed.size() - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return HelperReply::failure(
                QStringLiteral("The debug adapter no longer reads messages: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        sent += count;
    }
    return HelperReply::ok();
}

HelperReply read(const QJsonObject &body)
{
    const auto session = find(HelperBody::textOr(body, "sessionID"));
    if (!session)
        return unknownSession();
    qint64 cursor = std::max<qint64>(0, HelperBody::integer(body, "cursor").value_or(0));
    qint64 stderrCursor = std::max<qint64>(0, HelperBody::integer(body, "stderrCursor").value_or(0));
    const qint64 wait = std::clamp<qint64>(HelperBody::integer(body, "waitMilliseconds").value_or(0), 0, 2000);

    std::lock_guard guard(session->lock);
    // Messages the client has read are no longer needed.
    while (!session->messages.empty() && session->firstMessage < cursor) {
        session->messages.pop_front();
        ++session->firstMessage;
    }
    bool truncated = false;
    if (cursor < session->firstMessage) {
        truncated = true;
        cursor = session->firstMessage;
    }
    QByteArray stderrBytes;
    const qint64 requestedStderr = stderrCursor;
    const bool haveUnread = session->firstMessage + qint64(session->messages.size()) > cursor;
    const bool finishedBefore = session->isFinished();
    bool more = collect(*session, std::chrono::milliseconds(haveUnread ? 0 : wait), &stderrBytes, &stderrCursor);
    // An adapter that has ended is read to its last message before the end is told.
    while (finishedBefore && more)
        more = collect(*session, std::chrono::milliseconds(0), &stderrBytes, &stderrCursor);
    const bool stderrTruncated = stderrCursor - requestedStderr > stderrBytes.size();

    QuelboHelperWire::DebugOutput reply;
    for (qint64 index = cursor - session->firstMessage; index < qint64(session->messages.size()); ++index)
        reply.messages.append(session->messages[size_t(index)]);
    reply.cursor = session->firstMessage + qint64(session->messages.size());
    reply.running = !finishedBefore;
    reply.stderrText = QString::fromUtf8(stderrBytes);
    reply.stderrCursor = stderrCursor;
    reply.stderrTruncated = stderrTruncated;
    reply.truncated = truncated;
    if (!reply.running && session->process)
        reply.exitCode = session->process->exitCode();
    return HelperReply::ok(reply.toJson());
}

HelperReply close(const QJsonObject &body)
{
    // The connections of its child processes go with an adapter's session.
    // Closing twice is not an error.
    const QString id = HelperBody::textOr(body, "sessionID");
    closeWhere([&id](const QString &sessionID, const Session &session) { return sessionID == id || session.parent == id; });
    return HelperReply::ok();
}

HelperReply attach(const QJsonObject &body)
{
    // The named session is the adapter's own or a child's (whose children
    // the adapter offers there); every child belongs to the adapter's session.
    const QString namedID = HelperBody::textOr(body, "sessionID");
    const auto parent = find(namedID);
    if (!parent)
        return unknownSession();
    const QString parentID = parent->parent.isEmpty() ? namedID : parent->parent;
    if (parent->owner != HelperClientProcess::current())
        return HelperReply::failure(QStringLiteral("The debug session belongs to another client."));
    const auto port = HelperBody::integer(body, "port");
    {
        // Only a port the adapter itself offered: anything else listening
        // on this machine is not the Helper's to connect to.
        std::lock_guard guard(parent->portsLock);
        if (!port || !parent->attachPorts.contains(int(*port)))
            return HelperReply::failure(QStringLiteral("The debug adapter offered no child process on that port."));
    }
    {
        std::lock_guard guard(storeLock);
        const auto children = std::count_if(sessions.begin(), sessions.end(),
                                            [&](const auto &entry) { return entry.second->parent == parentID; });
        if (children >= childSessionLimit)
            return HelperReply::failure(
                QStringLiteral("Quelbo Helper already debugs %1 child processes of this program.").arg(childSessionLimit));
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return HelperReply::failure(QStringLiteral("The debug adapter could not be reached: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    auto session = std::make_shared<Session>();
    session->socket = socket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(*port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int connected;
    do
        connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (connected < 0 && errno == EINTR);
    if (connected < 0)
        return HelperReply::failure(QStringLiteral("The debug adapter could not be reached: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    session->parent = parentID;
    session->owner = parent->owner;
    session->pythonExecutable = parent->pythonExecutable;
    session->workingDirectory = parent->workingDirectory;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        std::lock_guard guard(storeLock);
        // The adapter's own session may have closed meanwhile.
        if (!sessions.contains(parentID))
            return unknownSession();
        sessions.emplace(id, session);
    }
    return HelperReply::ok(
        QuelboHelperWire::DebugSessionStart{id, session->pythonExecutable, session->workingDirectory, true}.toJson());
}

void closeOwnedBy(HelperClientProcess::Id client)
{
    closeWhere([client](const QString &, const Session &session) { return session.owner == client; });
}

void closeAll()
{
    std::map<QString, std::shared_ptr<Session>> ending;
    {
        std::lock_guard guard(storeLock);
        ending.swap(sessions);
    }
    for (auto &[id, session] : ending)
        session->stop();
}

} // namespace HelperDebugService
