#include "apps/helper/HelperDebugService.h"

#include "libs/utilities/QuelboChildProcess.h"
#include "apps/helper/HelperClientProcess.h"
#include "apps/helper/HelperPythonEnvironment.h"
#include "apps/helper/HelperRequestPool.h"
#include "libs/helper_protocol/QuelboHelperDebugTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>

#include <deque>
#include <vector>
#include <map>
#include <memory>
#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace HelperDebugService {

namespace {

constexpr int sessionLimit = 8;
// Messages the client has not read yet are kept up to this many; a client
// that falls further behind is told its read was truncated.
constexpr qsizetype keptMessageLimit = 20000;

struct Session {
    std::shared_ptr<QuelboChildProcess> process;
    HelperClientProcess::Id owner = 0;
    std::mutex writeLock;           // one message at a time on the adapter's input
    std::mutex lock;                // guards the fields below
    QByteArray pending;             // adapter output not yet a whole message
    qint64 stdoutCursor = 0;
    std::deque<QByteArray> messages;
    qint64 firstMessage = 0;        // the cursor of messages.front()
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

// Moves whatever the adapter has written since the last look into whole messages.
// Returns whether anything new arrived on standard output.
bool collect(Session &session, std::chrono::milliseconds wait, QByteArray *stderrBytes, qint64 *stderrCursor)
{
    const auto output = session.process->read(session.stdoutCursor, *stderrCursor, wait);
    session.pending.append(output.stdoutBytes);
    session.stdoutCursor = output.stdoutCursor;
    stderrBytes->append(output.stderrBytes);
    *stderrCursor = output.stderrCursor;
    for (QByteArray &message : takeFramedMessages(session.pending))
        session.messages.push_back(std::move(message));
    while (qsizetype(session.messages.size()) > keptMessageLimit) {
        session.messages.pop_front();
        ++session.firstMessage;
    }
    return !output.stdoutBytes.isEmpty();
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
    auto environment = HelperPythonEnvironment::resolve(HelperBody::textOr(body, "projectPath"),
                                                        HelperBody::textOr(body, "customInterpreterPath"));
    if (!environment)
        return HelperReply::failure(environment.error());
    {
        std::lock_guard guard(storeLock);
        if (sessions.size() >= sessionLimit)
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
    session->owner = HelperClientProcess::current();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        std::lock_guard guard(storeLock);
        sessions.emplace(id, session);
    }
    // Its client died while it started: nobody will close it.
    if (session->owner != 0 && (HelperClientProcess::hasEnded(session->owner) || !watchOwner(id, session->owner)))
        closeOwnedBy(session->owner);
    return HelperReply::ok(QuelboHelperWire::DebugSessionStart{id, environment->pythonExecutable, workingDirectory}.toJson());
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
    if (auto written = session->process->writeInput(framed); !written)
        return HelperReply::failure(QStringLiteral("The debug adapter no longer reads messages: %1").arg(written.error()));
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
    const bool finishedBefore = session->process->isFinished();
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
    if (!reply.running)
        reply.exitCode = session->process->exitCode();
    return HelperReply::ok(reply.toJson());
}

HelperReply close(const QJsonObject &body)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard guard(storeLock);
        auto it = sessions.find(HelperBody::textOr(body, "sessionID"));
        if (it == sessions.end())
            return HelperReply::ok(); // closing twice is not an error
        session = it->second;
        sessions.erase(it);
    }
    session->process->stop();
    return HelperReply::ok();
}

void closeOwnedBy(HelperClientProcess::Id client)
{
    std::vector<std::shared_ptr<Session>> ending;
    {
        std::lock_guard guard(storeLock);
        for (auto it = sessions.begin(); it != sessions.end();) {
            if (it->second->owner == client) {
                ending.push_back(it->second);
                it = sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &session : ending)
        session->process->stop();
}

void closeAll()
{
    std::map<QString, std::shared_ptr<Session>> ending;
    {
        std::lock_guard guard(storeLock);
        ending.swap(sessions);
    }
    for (auto &[id, session] : ending)
        session->process->stop();
}

} // namespace HelperDebugService
