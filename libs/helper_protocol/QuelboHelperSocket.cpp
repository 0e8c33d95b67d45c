#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace QuelboHelperSocket {

namespace {

bool fillAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    return true;
}

} // namespace

QString defaultSocketPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(QString::fromLatin1(serviceName));
    // Our own folder under the temp folder: created 0700, and only used when it
    // is still ours and private (someone else may have made it first).
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("quelbo-helper-%1").arg(::getuid()));
    const QByteArray encoded = QFile::encodeName(folder);
    ::mkdir(encoded.constData(), 0700);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 0077) != 0)
        return {};
    return QDir(folder).filePath(QString::fromLatin1(serviceName));
}

std::expected<int, ConnectError> connectTo(const QString &path, std::optional<Deadline> deadline)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return std::unexpected(ConnectError::failed);
    // Without a deadline a connect to a full queue blocks until the listener
    // takes it; with one, the socket is non-blocking while connecting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (deadline ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0)
        return std::unexpected(ConnectError::failed);
    int rc;
    for (;;) {
        rc = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        if (rc == 0)
            break;
        if (errno == EINTR)
            continue;
        // A Unix socket whose queue is full answers EAGAIN at once: try again
        // a little later, until the deadline.
        if (!deadline || errno != EAGAIN || std::chrono::steady_clock::now() >= *deadline)
            break;
        ::usleep(10000);
    }
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == ENOENT || error == ECONNREFUSED)
            return std::unexpected(ConnectError::notListening);
        if (error == EAGAIN)
            return std::unexpected(ConnectError::timedOut);
        return std::unexpected(ConnectError::failed);
    }
    if (deadline)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::expected<int, QString> listenOn(const QString &path, int backlog)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return std::unexpected(QStringLiteral("socket path is empty or too long"));
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode))
            return std::unexpected(QStringLiteral("%1 exists and is not a socket").arg(path));
        ::unlink(encoded.constData());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    const mode_t oldMask = ::umask(0177);
    const int rc = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    const int bindError = errno;
    ::umask(oldMask);
    if (rc != 0 || ::listen(fd, backlog) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(rc != 0 ? bindError : errno));
        ::close(fd);
        return std::unexpected(reason);
    }
    return fd;
}

std::expected<PeerCredentials, QString> peerCredentials(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

QString processExecutable(pid_t pid)
{
    const QByteArray link = QByteArray("/proc/") + QByteArray::number(pid) + "/exe";
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(link.constData(), target.data(), target.size() - 1);
    if (n <= 0)
        return {};
    target.truncate(n);
    return QFile::decodeName(target);
}

bool peerIsTrusted(int fd, const QString &expectedExecutable, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const auto credentials = peerCredentials(fd);
    if (!credentials)
        return fail(QStringLiteral("peer credentials unreadable: %1").arg(credentials.error()));
    if (credentials->uid != ::getuid())
        return fail(QStringLiteral("peer runs as uid %1").arg(credentials->uid));
    if (expectedExecutable.isEmpty())
        return true;
    // A replaced or deleted program shows as "<path> (deleted)" and never matches.
    const QString actual = processExecutable(credentials->pid);
    const QString expected = QFileInfo(expectedExecutable).canonicalFilePath();
    if (actual.isEmpty() || expected.isEmpty() || actual != expected)
        return fail(QStringLiteral("peer program %1 is not %2").arg(actual, expectedExecutable));
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::send(fd, data, size_t(left), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

std::expected<void, WriteError> writeAll(int fd, const QByteArray &bytes, Deadline deadline, qsizetype *written)
{
    qsizetype sent = 0;
    auto finish = [&](std::expected<void, WriteError> result) {
        if (written)
            *written = sent;
        return result;
    };
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return finish(std::unexpected(WriteError::failed));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return finish(std::unexpected(WriteError::timedOut));
        pollfd ready{fd, POLLOUT, 0};
        ::poll(&ready, 1, int(std::min<qint64>(left.count() + 1, 1000)));
    }
    return finish({});
}

} // namespace QuelboHelperSocket
