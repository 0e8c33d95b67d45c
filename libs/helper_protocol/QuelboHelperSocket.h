#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <expected>
#include <optional>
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

enum class ConnectError { notListening, failed, timedOut };

using Deadline = std::chrono::steady_clock::time_point;

// A blocking, close-on-exec stream socket connected to path. With a
// deadline, a listener whose queue is full is waited for only until then.
std::expected<int, ConnectError> connectTo(const QString &path, std::optional<Deadline> deadline = std::nullopt);

// A listening socket bound to path (a stale socket file there is replaced),
// readable and writable by the owner only. Fails with a reason.
std::expected<int, QString> listenOn(const QString &path, int backlog = 64);

std::expected<PeerCredentials, QString> peerCredentials(int fd);

// The executable of a running process, as the kernel names it
// (/proc/<pid>/exe); empty when it cannot be read.
QString processExecutable(pid_t pid);

// True when the peer runs as our own user and, when expectedExecutable is not
// empty, runs exactly that program (compared after resolving links) and is
// the process that took our connection, not only the one that listened.
// Waits for that at most a few seconds, and never past the deadline.
// On refusal, reason says why.
bool peerIsTrusted(int fd, const QString &expectedExecutable, QString *reason = nullptr,
                   std::optional<Deadline> deadline = std::nullopt);

// The same, telling a refusal from a connection the listener has not yet
// taken from its queue (a busy Helper, which is no reason to distrust it).
enum class PeerCheck { trusted, refused, notAccepted };
PeerCheck checkPeer(int fd, const QString &expectedExecutable, QString *reason = nullptr,
                    std::optional<Deadline> deadline = std::nullopt);

// Writes every byte (retrying short writes and EINTR), never raising SIGPIPE.
bool writeAll(int fd, const QByteArray &bytes);

enum class WriteError { failed, timedOut };
// The same, giving up at the deadline; written says how many bytes went out
// (a frame cut short leaves the stream out of step).
std::expected<void, WriteError> writeAll(int fd, const QByteArray &bytes, Deadline deadline, qsizetype *written);

} // namespace QuelboHelperSocket
