#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <sys/types.h>

// Unix-domain socket plumbing shared by the application and the Helper:
// where the socket lives, connecting, listening, writing whole frames and
// the peer checks that stand in for a signature check.
namespace QuelboHelperSocket {

inline constexpr const char *serviceName = "com.quelbo.macOS.helper";

// $XDG_RUNTIME_DIR/com.quelbo.macOS.helper, or the same name inside a 0700
// folder of ours under the temp folder when there is no runtime folder.
QString defaultSocketPath();

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

enum class ConnectError { notListening, failed };

// A blocking, close-on-exec stream socket connected to path.
std::expected<int, ConnectError> connectTo(const QString &path);

// A listening socket bound to path (a stale socket file there is replaced),
// readable and writable by the owner only. Fails with a reason.
std::expected<int, QString> listenOn(const QString &path, int backlog = 64);

std::expected<PeerCredentials, QString> peerCredentials(int fd);

// The executable of a running process, as the kernel names it
// (/proc/<pid>/exe); empty when it cannot be read.
QString processExecutable(pid_t pid);

// True when the peer runs as our own user and, when expectedExecutable is not
// empty, runs exactly that program (compared after resolving links).
// On refusal, reason says why.
bool peerIsTrusted(int fd, const QString &expectedExecutable, QString *reason = nullptr);

// Writes every byte (retrying short writes and EINTR), never raising SIGPIPE.
bool writeAll(int fd, const QByteArray &bytes);

} // namespace QuelboHelperSocket
