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

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr qsizetype maximumMessageBytes = 1 << 20;
constexpr int replyTimeoutMs = 10000;
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

} // namespace

QString QuelboSingleInstance::defaultSocketPath()
{
    const QString helper = QuelboHelperSocket::defaultSocketPath();
    if (helper.isEmpty())
        return {};
    return QDir(QFileInfo(helper).absolutePath()).filePath(QStringLiteral("com.quelbo.macOS.app"));
}

QByteArray QuelboSingleInstance::encode(const QStringList &arguments, const QString &workingDirectory)
{
    const QJsonObject message{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                              {QStringLiteral("workingDirectory"), workingDirectory}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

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
    const QJsonObject message = QJsonDocument::fromJson(line.trimmed()).object();
    if (!message.value(QStringLiteral("succeeded")).isBool() || !message.value(QStringLiteral("text")).isString())
        return std::nullopt;
    return IntentAnswer{message.value(QStringLiteral("succeeded")).toBool(), message.value(QStringLiteral("text")).toString()};
}

void QuelboSingleInstance::answerIntent(quint64 request, bool succeeded, const QString &text)
{
    const QPointer<QLocalSocket> socket = pendingIntents_.take(request);
    if (!socket)
        return;
    socket->write(encodeAnswer({succeeded, text}));
    socket->flush();
    socket->disconnectFromServer();
}

bool QuelboSingleInstance::isListening() const { return server_ && server_->isListening(); }

std::expected<bool, QString> QuelboSingleInstance::forward(const QString &socketPath, const QByteArray &message,
                                                           bool waitsForAnswer)
{
    auto connected = QuelboHelperSocket::connectTo(socketPath, std::chrono::steady_clock::now() + std::chrono::seconds(2));
    if (!connected)
        return false;
    const int fd = *connected;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (!QuelboHelperSocket::peerIsTrusted(fd, QString()))
        return std::unexpected(QStringLiteral("the running instance belongs to another user"));
    if (!QuelboHelperSocket::writeAll(fd, message))
        return std::unexpected(QStringLiteral("the running instance did not take the request"));
    // Wait for the running instance to say it has the request.
    QByteArray reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(replyTimeoutMs);
    while (!reply.contains('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::unexpected(QStringLiteral("the running instance does not answer"));
        pollfd poller{fd, POLLIN, 0};
        if (::poll(&poller, 1, int(left.count())) <= 0)
            continue;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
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
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    if (answer.contains('\n'))
        intentAnswer_ = decodeAnswer(answer.left(answer.indexOf('\n')));
    return true;
}

std::expected<QuelboSingleInstance::Role, QString> QuelboSingleInstance::start(const QString &socketPath,
                                                                             const QStringList &arguments,
                                                                             const QString &workingDirectory)
{
    if (socketPath.isEmpty())
        return std::unexpected(QStringLiteral("no private runtime folder for the instance socket"));
    QLockFile lock(socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(std::chrono::seconds(30));
    if (!lock.tryLock(std::chrono::seconds(10)))
        return std::unexpected(lock.error() == QLockFile::PermissionError ? QStringLiteral("the instance lock is not ours")
                                                                            : QStringLiteral("another start holds the instance lock"));
    auto forwarded = forward(socketPath, encode(arguments, workingDirectory), arguments.contains(QStringLiteral("--intent")));
    if (!forwarded)
        return std::unexpected(forwarded.error());
    if (*forwarded)
        return Role::forwarded;
    // Nobody listens: a socket file left by a crash is replaced.
    auto listening = QuelboHelperSocket::listenOn(socketPath);
    if (!listening)
        return std::unexpected(listening.error());
    server_ = new QLocalServer(this);
    if (!server_->listen(qintptr(*listening))) {
        ::close(*listening);
        return std::unexpected(server_->errorString());
    }
    connect(server_, &QLocalServer::newConnection, this, &QuelboSingleInstance::accept);
    return Role::primary;
}

void QuelboSingleInstance::accept()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        QString reason;
        if (!QuelboHelperSocket::peerIsTrusted(int(socket->socketDescriptor()), QString(), &reason)) {
            ALog(quelboShellLog()).warning(QStringLiteral("[Launch] Refused a hand-over: ") + reason);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guarded(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, guarded, buffer] {
            if (!guarded)
                return;
            buffer->append(guarded->readAll());
            if (buffer->size() > maximumMessageBytes) {
                guarded->abort();
                return;
            }
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0)
                return;
            QStringList arguments;
            QString workingDirectory;
            if (!decode(buffer->left(end), &arguments, &workingDirectory)) {
                guarded->abort();
                return;
            }
            buffer->clear();
            guarded->write(acknowledgement);
            guarded->flush();
            if (arguments.contains(QStringLiteral("--intent"))) {
                const quint64 request = nextRequest_++;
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
