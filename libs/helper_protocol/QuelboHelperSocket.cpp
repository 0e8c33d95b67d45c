#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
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

// The inode of the socket at the other end of our connected socket fd, asked
// of the kernel's socket diagnostics; 0 when it cannot be learnt or the
// other end was not accepted yet.
ino_t peerSocketInode(int fd)
{
    struct stat own {};
    if (::fstat(fd, &own) != 0)
        return 0;
    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return 0;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } query {};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST;
    query.request.sdiag_family = AF_UNIX;
    query.request.udiag_states = ~0U;
    query.request.udiag_ino = unsigned(own.st_ino);
    query.request.udiag_show = UDIAG_SHOW_PEER;
    query.request.udiag_cookie[0] = query.request.udiag_cookie[1] = ~0U;
    ino_t peer = 0;
    if (::send(diag, &query, sizeof query, 0) == ssize_t(sizeof query)) {
        alignas(nlmsghdr) char buffer[8192];
        const ssize_t n = ::recv(diag, buffer, sizeof buffer, 0);
        auto *header = reinterpret_cast<nlmsghdr *>(buffer);
        if (n > 0 && NLMSG_OK(header, size_t(n)) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            auto *message = static_cast<unix_diag_msg *>(NLMSG_DATA(header));
            int left = int(header->nlmsg_len) - int(NLMSG_LENGTH(sizeof *message));
            for (auto *attribute = reinterpret_cast<rtattr *>(message + 1); RTA_OK(attribute, left);
                 attribute = RTA_NEXT(attribute, left)) {
                if (attribute->rta_type == UNIX_DIAG_PEER)
                    peer = *static_cast<const quint32 *>(RTA_DATA(attribute));
            }
        }
    }
    ::close(diag);
    return peer;
}

// Whether process pid has the socket with this inode among its descriptors.
bool processHoldsSocket(pid_t pid, ino_t inode)
{
    const QByteArray folder = QByteArray("/proc/") + QByteArray::number(pid) + "/fd";
    DIR *entries = ::opendir(folder.constData());
    if (!entries)
        return false;
    const QByteArray wanted = QByteArray("socket:[") + QByteArray::number(quint64(inode)) + ']';
    char target[64];
    bool found = false;
    while (!found) {
        const dirent *entry = ::readdir(entries);
        if (!entry)
            break;
        const ssize_t n = ::readlinkat(::dirfd(entries), entry->d_name, target, sizeof target);
        found = n == wanted.size() && std::memcmp(target, wanted.constData(), size_t(n)) == 0;
    }
    ::closedir(entries);
    return found;
}

// The peer named by SO_PEERCRED is the process that called listen(), which
// may since have forked a server and exec'd another program. So the named
// process itself must hold our connection's other end: it took our
// connection from the queue. A listener takes it at once; we wait a little,
// and give up early when the connection is closed.
PeerCheck peerServesConnection(int fd, pid_t pid, std::optional<Deadline> deadline)
{
    auto giveUp = std::min(deadline.value_or(Deadline::max()), std::chrono::steady_clock::now() + std::chrono::seconds(5));
    bool accepted = false;
    for (;;) {
        // The other end has an inode only once a process has accepted it.
        const ino_t peer = peerSocketInode(fd);
        if (peer != 0 && processHoldsSocket(pid, peer))
            return PeerCheck::trusted;
        // Accepted, yet not by that process: allow a moment for the accepting
        // call to finish, then refuse.
        if (peer != 0 && !accepted) {
            accepted = true;
            giveUp = std::min(giveUp, std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
        }
        pollfd closed{fd, POLLRDHUP, 0};
        if (::poll(&closed, 1, 0) > 0 && (closed.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            return PeerCheck::refused;
        // Still waiting in the listener's queue: nobody took it yet, which
        // says the Helper is busy, not that another program answers.
        if (std::chrono::steady_clock::now() >= giveUp)
            return accepted ? PeerCheck::refused : PeerCheck::notAccepted;
        ::usleep(2000);
    }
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

bool peerIsTrusted(int fd, const QString &expectedExecutable, QString *reason, std::optional<Deadline> deadline)
{
    return checkPeer(fd, expectedExecutable, reason, deadline) == PeerCheck::trusted;
}

PeerCheck checkPeer(int fd, const QString &expectedExecutable, QString *reason, std::optional<Deadline> deadline)
{
    auto fail = [reason](const QString &why, PeerCheck outcome = PeerCheck::refused) {
        if (reason)
            *reason = why;
        return outcome;
    };
    const auto credentials = peerCredentials(fd);
    if (!credentials)
        return fail(QStringLiteral("peer credentials unreadable: %1").arg(credentials.error()));
    if (credentials->uid != ::getuid())
        return fail(QStringLiteral("peer runs as uid %1").arg(credentials->uid));
    if (expectedExecutable.isEmpty())
        return PeerCheck::trusted;
    // A replaced or deleted program shows as "<path> (deleted)" and never matches.
    const QString actual = processExecutable(credentials->pid);
    const QString expected = QFileInfo(expectedExecutable).canonicalFilePath();
    if (actual.isEmpty() || expected.isEmpty() || actual != expected)
        return fail(QStringLiteral("peer program %1 is not %2").arg(actual, expectedExecutable));
    switch (peerServesConnection(fd, credentials->pid, deadline)) {
    case PeerCheck::trusted:
        return PeerCheck::trusted;
    case PeerCheck::notAccepted:
        return fail(QStringLiteral("process %1 (%2) did not accept the connection in time").arg(credentials->pid).arg(actual),
                    PeerCheck::notAccepted);
    case PeerCheck::refused:
        break;
    }
    return fail(QStringLiteral("the connection is not served by process %1 (%2)").arg(credentials->pid).arg(actual));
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
