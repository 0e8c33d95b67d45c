/*
 * Lets one instance serve a socket path while later starts hand it their arguments. start()
 * decides under a lock file: if nobody listens it becomes the primary, otherwise forward() sends
 * one JSON line and waits for the acknowledgement. In the primary, accept() reads that line,
 * acknowledges it and emits a signal from the event loop. For arguments with "--intent" the
 * connection stays open until answerIntent() sends the result back. Messages too long for the
 * socket travel in a private file, which the line then names.
 */
#include "QuelboSingleInstance.h"

#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/shell/QuelboShellLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 1 << 20 is 1,048,576 bytes, newline included. start() moves a longer message to a file, and
// accept() drops a connection that sends more, so both ends must keep the same limit.
constexpr qsizetype maximumMessageBytes = 1 << 20;
// A second start that waits this long for a busy instance says so.
constexpr int replyNoticeSeconds = 10;
// accept() writes it and forward() expects the reply to begin with it. Its length also marks where
// an intent's answer starts.
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

// Whether an instance goes on listening on the socket over a short while
// (an instance that is ending closes its sockets one after another).
bool stillListens(const QString &socketPath)
{
    // Each round allows 100 ms to connect and then sleeps 100 ms. The first notListening ends the
    // wait with false; a timeout or another error counts as still listening.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        auto probe = QuelboHelperSocket::connectTo(socketPath, std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
        if (!probe && probe.error() == QuelboHelperSocket::ConnectError::notListening)
            return false;
        if (probe)
            ::close(*probe);
        ::usleep(100000);
    }
    return true;
}

} // namespace

QString QuelboSingleInstance::defaultSocketPath()
{
    const QString helper = QuelboHelperSocket::defaultSocketPath();
    if (helper.isEmpty())
        return {};
    // Shares the helper socket's folder. Without a helper path the result is empty, and start()
    // refuses an empty path.
    return QDir(QFileInfo(helper).absolutePath()).filePath(QStringLiteral("com.quelbo.macOS.app"));
}

// Compact JSON escapes line breaks inside strings, so the first newline byte is the end of the
// message even when an argument contains one.
QByteArray QuelboSingleInstance::encode(const QStringList &arguments, const QString &workingDirectory)
{
    const QJsonObject message{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                              {QStringLiteral("workingDirectory"), workingDirectory}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// On false, the arguments may be cleared or partly filled, so callers must not use them. A missing
// working directory is no error and gives an empty string.
bool QuelboSingleInstance::decode(const QByteArray &line, QStringList *arguments, QString *workingDirectory)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed());
    if (!document.isObject() || !document.object().value(QStringLiteral("arguments")).isArray())
        return false;
    arguments->clear();
    for (const QJsonValue value : document.object().value(QStringLiteral("arguments")).toArray()) {
        if (!value.isString())
            return false;
        arguments->append(value.toString());
    }
    *workingDirectory = document.object().value(QStringLiteral("workingDirectory")).toString();
    return true;
}

QByteArray QuelboSingleInstance::encodeAnswer(const IntentAnswer &answer)
{
    const QJsonObject message{{QStringLiteral("succeeded"), answer.succeeded}, {QStringLiteral("text"), answer.text}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QuelboSingleInstance::IntentAnswer> QuelboSingleInstance::decodeAnswer(const QByteArray &line)
{
    // Broken JSON yields an empty object, which then fails the type checks below and returns
    // nullopt.
    const QJsonObject message = QJsonDocument::fromJson(line.trimmed()).object();
    if (!message.value(QStringLiteral("succeeded")).isBool() || !message.value(QStringLiteral("text")).isString())
        return std::nullopt;
    return IntentAnswer{message.value(QStringLiteral("succeeded")).toBool(), message.value(QStringLiteral("text")).toString()};
}

void QuelboSingleInstance::answerIntent(quint64 request, bool succeeded, const QString &text)
{
    // take() also forgets the request, so a second answer for the same number does nothing. The
    // pointer is null when the waiting start has gone and its socket was deleted.
    const QPointer<QLocalSocket> socket = pendingIntents_.take(request);
    if (!socket)
        return;
    socket->write(encodeAnswer({succeeded, text}));
    socket->flush();
    // Qt sends bytes still waiting to be written before it closes the connection.
    socket->disconnectFromServer();
}

bool QuelboSingleInstance::isListening() const { return server_ && server_->isListening(); }

QByteArray QuelboSingleInstance::encodeFileReference(const QString &path)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("argumentsFile"), path}}).toJson(QJsonDocument::Compact) + '\n';
}

std::expected<QString, QString> QuelboSingleInstance::writeHandOverFile(const QString &socketPath, const QByteArray &message)
{
    // Owner-only, beside the socket in the private runtime folder, created
    // anew (never an existing file or a link someone left there).
    const QString folder = QFileInfo(socketPath).absolutePath();
    // For a socket named "app", process 4711 might get app.4711.0a1b2c3d.args. takeHandOverFile()
    // checks this prefix and suffix, so both must change together.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1.%2.%3.args")
                                                       .arg(QFileInfo(socketPath).fileName())
                                                       .arg(::getpid())
                                                       .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')));
        // Mode 0600 is required by the reader, which refuses a file with group or other
        // permissions. A name already taken fails with EEXIST and the next attempt draws a new
        // number; other errors end the attempt at once.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
        }
        QFile file;
        // The flush is part of the test, so a full disk shows up here and not after the path was
        // handed over.
        const bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                             file.write(message) == message.size() && file.flush();
        file.close();
        if (!written) {
            ::unlink(QFile::encodeName(path).constData());
            return std::unexpected(QStringLiteral("the arguments could not be written to %1").arg(path));
        }
        return path;
    }
    return std::unexpected(QStringLiteral("no free name for the arguments file"));
}

std::optional<QByteArray> QuelboSingleInstance::takeHandOverFile(const QString &path) const
{
    // Only a file of ours, beside our socket, named as a hand-over; read
    // once and removed.
    if (socketPath_.isEmpty())
        return std::nullopt;
    // socketPath_ is set only in the primary, so other instances take no files.
    const QFileInfo socket(socketPath_);
    const QFileInfo file(path);
    if (!file.isAbsolute() || file.absolutePath() != socket.absolutePath() ||
        !file.fileName().startsWith(socket.fileName() + QLatin1Char('.')) || !file.fileName().endsWith(u".args"))
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from hanging on a named pipe, and O_NOFOLLOW makes it fail on a
    // symbolic link.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Checks the opened descriptor instead of the path, so the file checked is the file read. Mode
    // 0600 & 077 is 0 and passes; 0640 & 077 is 040 and is refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077))
        return std::nullopt;
    ::unlink(encoded.constData());
    // The name is already unlinked, but the data stays readable through the open descriptor. QFile
    // leaves that descriptor open, because closer closes it.
    QFile reader;
    if (!reader.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    return reader.readAll();
}

// Takes ownership of fd. True means the request was taken, false that the connection was lost
// before that and the caller may decide again, and an error is final.
std::expected<bool, QString> QuelboSingleInstance::forward(int fd, const QByteArray &message, bool waitsForAnswer)
{
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (!QuelboHelperSocket::peerIsTrusted(fd, QString()))
        return std::unexpected(QStringLiteral("the running instance belongs to another user"));
    if (!QuelboHelperSocket::writeAll(fd, message))
        return false; // it ended before taking the request: start over
    // Wait for the running instance to say it has the request, as long as it
    // lives: a busy instance answers late, one that ends closes the socket.
    QByteArray reply;
    bool toldUser = false;
    const auto waitingSince = std::chrono::steady_clock::now();
    while (!reply.contains('\n')) {
        pollfd poller{fd, POLLIN, 0};
        // Wakes every second so the notice below can appear. A timeout and an interrupted call
        // both lead back to waiting.
        const int ready = ::poll(&poller, 1, 1000);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0) {
            if (!toldUser && std::chrono::steady_clock::now() - waitingSince > std::chrono::seconds(replyNoticeSeconds)) {
                std::fputs("quelbo: waiting for the running instance to take the request\n", stderr);
                toldUser = true;
            }
            continue;
        }
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // it ended without taking the request: start over
        // One read may bring more than the acknowledgement; the extra bytes are kept as the
        // beginning of the answer.
        reply.append(buffer, n);
    }
    if (!reply.startsWith(acknowledgement))
        return std::unexpected(QStringLiteral("the running instance refused the request"));
    if (!waitsForAnswer)
        return true;
    // An intent may ask the user for a value or run a program first, so
    // there is no deadline; the connection ends when the instance goes.
    QByteArray answer = reply.mid(acknowledgement.size());
    while (!answer.contains('\n')) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // If the instance goes before a full line arrived, intentAnswer_ is left as it was, yet
        // the result is true because the request had been taken.
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    if (answer.contains('\n'))
        intentAnswer_ = decodeAnswer(answer.left(answer.indexOf('\n')));
    return true;
}

// Returns primary when this process now serves the socket, or forwarded when a running instance
// took the request. The loop repeats only when the instance it found has stopped listening in the
// meantime.
std::expected<QuelboSingleInstance::Role, QString> QuelboSingleInstance::start(const QString &socketPath,
                                                                             const QStringList &arguments,
                                                                             const QString &workingDirectory)
{
    if (socketPath.isEmpty())
        return std::unexpected(QStringLiteral("no private runtime folder for the instance socket"));
    const bool waitsForAnswer = arguments.contains(QStringLiteral("--intent"));
    QByteArray message = encode(arguments, workingDirectory);
    std::optional<QString> handOverFile;
    // Points at the optional itself, so every early return deletes the file, while resetting the
    // optional after a successful hand-over keeps it for the receiver.
    struct FileRemover {
        std::optional<QString> *path;
        ~FileRemover()
        {
            if (*path)
                ::unlink(QFile::encodeName(**path).constData());
        }
    } remover{&handOverFile};
    if (message.size() > maximumMessageBytes) {
        // Too long for one line on the socket: the line names a file instead.
        auto written = writeHandOverFile(socketPath, message);
        if (!written)
            return std::unexpected(written.error());
        handOverFile = *written;
        message = encodeFileReference(*written);
    }
    for (;;) {
        // Made anew in each round. A new primary holds it until its server listens, so two starts
        // at the same moment cannot both find the socket free.
        QLockFile lock(socketPath + QStringLiteral(".lock"));
        lock.setStaleLockTime(std::chrono::seconds(30));
        // Held only while deciding between handing over and listening; a
        // holder that ended leaves a stale lock, which is taken over.
        if (!lock.lock())
            return std::unexpected(lock.error() == QLockFile::PermissionError ? QStringLiteral("the instance lock is not ours")
                                                                                : QStringLiteral("the instance lock cannot be taken"));
        using Connect = QuelboHelperSocket::ConnectError;
        // The short limit keeps the lock from being held long; a busy instance is waited for after
        // the unlock.
        auto connected = QuelboHelperSocket::connectTo(socketPath, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
        if (!connected && connected.error() == Connect::notListening) {
            // Nobody listens: a socket file left by a crash is replaced.
            auto listening = QuelboHelperSocket::listenOn(socketPath);
            if (!listening)
                return std::unexpected(listening.error());
            server_ = new QLocalServer(this);
            if (!server_->listen(qintptr(*listening))) {
                ::close(*listening);
                delete server_;
                server_ = nullptr;
                return std::unexpected(QStringLiteral("the instance socket cannot be served"));
            }
            // From here on takeHandOverFile() can match files against this socket.
            socketPath_ = socketPath;
            connect(server_, &QLocalServer::newConnection, this, &QuelboSingleInstance::accept);
            return Role::primary;
        }
        // Released before the waits below, which have no fixed end and would otherwise hold up
        // other starts.
        lock.unlock();
        // Someone listens. A busy instance whose queue is full is waited for
        // as long as it listens; when it ends first, decide again.
        if (!connected && connected.error() == Connect::timedOut)
            connected = QuelboHelperSocket::connectTo(socketPath);
        if (!connected && connected.error() == Connect::notListening)
            continue;
        // Stays set even when reaching the instance or handing over fails afterwards.
        foundRunningInstance_ = true;
        if (!connected)
            return std::unexpected(QStringLiteral("the running instance cannot be reached"));
        auto forwarded = forward(*connected, message, waitsForAnswer);
        if (!forwarded)
            return std::unexpected(forwarded.error());
        if (*forwarded) {
            handOverFile.reset(); // the running instance removes it
            return Role::forwarded;
        }
        // The connection closed without an answer. An instance that ended
        // stops listening at the same time; one that still listens turned
        // the request down, and asking again would not change that.
        if (stillListens(socketPath))
            return std::unexpected(QStringLiteral("the running instance closed the request without taking it"));
    }
}

void QuelboSingleInstance::accept()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        QString reason;
        if (!QuelboHelperSocket::peerIsTrusted(int(socket->socketDescriptor()), QString(), &reason)) {
            ALog(quelboShellLog()).warning(QStringLiteral("[Launch] Refused a hand-over: ") + reason);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Shared by all readyRead calls of this connection, because a line can arrive in pieces.
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guarded(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, guarded, buffer] {
            if (!guarded)
                return;
            buffer->append(guarded->readAll());
            // Measured before the search for a newline, so a sender that never ends its line
            // cannot make the buffer grow without limit.
            if (buffer->size() > maximumMessageBytes) {
                guarded->abort();
                return;
            }
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0)
                return;
            QStringList arguments;
            QString workingDirectory;
            QByteArray line = buffer->left(end);
            // A hand-over too long for one line comes as a file.
            const QString file =
                QJsonDocument::fromJson(line).object().value(QStringLiteral("argumentsFile")).toString();
            if (!file.isEmpty()) {
                // A refused or vanished file leaves an empty line. decode() then fails and the
                // connection is aborted, which the sender sees as closed without an answer.
                const auto content = takeHandOverFile(file);
                line = content.value_or(QByteArray());
            }
            if (!decode(line, &arguments, &workingDirectory)) {
                guarded->abort();
                return;
            }
            // Emptied so that later data does not find the same line again.
            buffer->clear();
            guarded->write(acknowledgement);
            guarded->flush();
            if (arguments.contains(QStringLiteral("--intent"))) {
                const quint64 request = nextRequest_++;
                // Stored before the signal is queued, so a receiver may call answerIntent()
                // directly from its slot. The socket stays open until then.
                pendingIntents_.insert(request, guarded);
                QMetaObject::invokeMethod(
                    this,
                    [this, arguments, workingDirectory, request] {
                        Q_EMIT intentReceived(arguments, workingDirectory, request);
                    },
                    Qt::QueuedConnection);
                return;
            }
            guarded->disconnectFromServer();
            // After the answer has gone: the second start need not wait
            // for the windows this request opens.
            QMetaObject::invokeMethod(
                this, [this, arguments, workingDirectory] { Q_EMIT argumentsReceived(arguments, workingDirectory); },
                Qt::QueuedConnection);
        });
    }
}
