#include "apps/helper/HelperServer.h"

#include "apps/helper/HelperClientEndWatch.h"
#include "apps/helper/HelperClientProcess.h"
#include "apps/helper/HelperRequestPool.h"
#include "apps/helper/HelperServerFailureLog.h"
#include "apps/helper/QuelboHelperLogging.h"
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "libs/utilities/QuelboGuardedThread.h"
#include "libs/utilities/QuelboLog.h"

#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
// This glibc's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

int wakePipe[2] = {-1, -1};

// A client that stops reading its replies must not hold a thread for ever.
constexpr int sendTimeoutSeconds = 30;

// The server's own events go to the Helper's log, with the system log behind it.
void logLine(const QString &text)
{
    ALog(quelboHelperLog()).warning(text);
}

struct Client {
    Client(int descriptor, pid_t pid)
        : fd(descriptor), process(HelperClientProcess::identify(pid)), processHandle(process ? ::pidfd_open(pid, 0) : -1)
    {
    }
    ~Client()
    {
        ::close(fd);
        if (processHandle >= 0)
            ::close(processHandle);
    }
    const int fd;
    const HelperClientProcess::Id process; // 0 when it was gone already
    const int processHandle;               // a pidfd of the client's process
    std::mutex writeLock;
    qint64 inFlight = 0; // guarded by the server's budget lock

    void send(const QuelboHelperReplyEnvelope &reply)
    {
        const QByteArray frame = QuelboHelperFrame::encode(reply.toJson());
        std::lock_guard guard(writeLock);
        // A client that went away (or stopped reading) loses its reply and its connection.
        if (!QuelboHelperSocket::writeAll(fd, frame))
            ::shutdown(fd, SHUT_RDWR);
    }
};

QByteArray failureBody(const QString &text)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("stderr"), text}}).toJson(QJsonDocument::Compact);
}

} // namespace

struct HelperServer::Shared {
    Shared(const HelperLimits &l)
        : limits(l), pool(l.workers, l.queuedRequests), router(&HelperServer::requestStop),
          endWatch([this](HelperClientProcess::Id client) { router.clientEnded(client); },
                   [](HelperClientProcess::Id client) {
                       ALog(quelboHelperLog())
                           .logInfo(QStringLiteral("client process %1 dropped its connection and lives on: what it started goes on")
                                     .arg(HelperClientProcess::processNumber(client)));
                   }),
          failures(&logLine)
    {
    }

    // Waits until size more bytes fit the connection's and the overall
    // budget. A frame always fits an idle connection and an idle Helper, so a
    // single frame within the frame cap never waits for ever.
    void reserve(Client &client, qint64 size)
    {
        std::unique_lock guard(budgetLock);
        budgetFreed.wait(guard, [&] {
            return (client.inFlight == 0 || client.inFlight + size <= limits.connectionBytes)
                   && (totalInFlight == 0 || totalInFlight + size <= limits.totalBytes);
        });
        client.inFlight += size;
        totalInFlight += size;
    }
    void release(Client &client, qint64 size)
    {
        {
            std::lock_guard guard(budgetLock);
            client.inFlight -= size;
            totalInFlight -= size;
        }
        budgetFreed.notify_all();
    }

    const HelperLimits limits;
    HelperRequestPool pool;
    HelperRequestRouter router;
    HelperClientEndWatch endWatch; // after the router: it goes first
    // Refused and dropped connections come in floods: each kind is logged
    // once and then counted.
    HelperServerFailureLog failures;
    std::mutex budgetLock;
    std::condition_variable budgetFreed;
    qint64 totalInFlight = 0;
    std::atomic<int> connections{0};
    std::atomic<int> statusConnections{0};
};

namespace {

// Waits for the next request's first byte. A connection with nothing in
// flight that stays silent for the idle time is given up (false), so idle
// connections cannot hold every place for ever; one whose request is still
// being answered waits on.
bool awaitRequest(Client &client, HelperServer::Shared &shared)
{
    for (;;) {
        pollfd wait{client.fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, shared.limits.idleSeconds * 1000);
        if (ready > 0)
            return true;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        std::lock_guard guard(shared.budgetLock);
        if (client.inFlight == 0)
            return false;
    }
}

void serveClient(std::shared_ptr<Client> client, std::shared_ptr<HelperServer::Shared> shared)
{
    ::pthread_setname_np(::pthread_self(), "helper-client");
    QuelboHelperFrameReader reader(client->fd, shared->limits.frameBytes);
    for (;;) {
        if (!awaitRequest(*client, *shared)) {
            ::shutdown(client->fd, SHUT_RDWR);
            break;
        }
        auto next = reader.nextPayload([&](std::uint32_t size) {
            shared->reserve(*client, size);
            return true;
        });
        if (next.status != QuelboHelperFrameReader::Status::frame) {
            if (next.status == QuelboHelperFrameReader::Status::corruptStream)
                shared->failures.failure(QStringLiteral("corrupt"),
                                         QStringLiteral("a client sent a corrupt stream or a frame of %1 bytes; closing it")
                                             .arg(next.payloadSize));
            ::shutdown(client->fd, SHUT_RDWR);
            break;
        }
        const qint64 size = next.payloadSize;
        // The request's body is decoded in the frame's own buffer, unless
        // its kind and size alone refuse it.
        QString failedId;
        std::optional<HelperReply> refused;
        auto request = QuelboHelperRequestEnvelope::fromPayload(
            std::move(next.payload), &failedId, [&refused](const QuelboHelperRequestEnvelope &head, qsizetype bodySize) {
                refused = HelperRequestRouter::refusalBySize(head.path, bodySize);
                return !refused;
            });
        if (!request) {
            if (!failedId.isEmpty())
                client->send({failedId, 400, failureBody(request.error())});
            shared->release(*client, size);
            continue;
        }
        if (refused) {
            client->send({request->id, refused->status, QJsonDocument(refused->body).toJson(QJsonDocument::Compact)});
            shared->release(*client, size);
            continue;
        }
        const QString id = request->id;
        const bool taken = shared->pool.submit([client, shared, envelope = std::move(*request), size] {
            const HelperClientProcess::Scope scope(client->process);
            QuelboGuardedThread::clearRefusals();
            const HelperReply reply = shared->router.handle(envelope.method, envelope.path, envelope.body);
            // A thread it needed could not be had: the Helper is short of
            // threads, not the request wrong; the client may try again.
            if (QuelboGuardedThread::refusedHere())
                client->send({envelope.id, 503, failureBody(QStringLiteral("Quelbo Helper is busy. Try again in a moment."))});
            else
                client->send({envelope.id, reply.status, QJsonDocument(reply.body).toJson(QJsonDocument::Compact)});
            shared->release(*client, size);
        });
        if (!taken) {
            client->send({id, 503, failureBody(QStringLiteral("Quelbo Helper is busy. Try again in a moment."))});
            shared->release(*client, size);
        }
    }
    // A client that is gone (crashed, killed, quit without closing what it
    // started) leaves nothing running. One that only dropped the connection
    // comes back for what it started; watching for that costs no thread here.
    if (client->process != 0)
        shared->endWatch.watch(client->process, client->processHandle, std::chrono::seconds(shared->limits.clientEndSeconds));
    // Its place is free only as this thread ends, so the cap bounds the threads too.
    --shared->connections;
}

} // namespace

HelperLimits HelperLimits::fromEnvironment()
{
    HelperLimits limits;
    const QString text = qEnvironmentVariable("QUELBO_HELPER_LIMITS");
    for (const QString &entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = entry.section(QLatin1Char('='), 0, 0).trimmed();
        bool ok = false;
        const qint64 value = entry.section(QLatin1Char('='), 1).trimmed().toLongLong(&ok);
        if (!ok || value <= 0)
            continue;
        // Only ever lowered: the defaults are the most the Helper takes on.
        if (key == QLatin1String("frame"))
            limits.frameBytes = std::uint32_t(std::min<qint64>(value, limits.frameBytes));
        else if (key == QLatin1String("connection"))
            limits.connectionBytes = std::min(value, limits.connectionBytes);
        else if (key == QLatin1String("total"))
            limits.totalBytes = std::min(value, limits.totalBytes);
        else if (key == QLatin1String("connections"))
            limits.connections = int(std::min<qint64>(value, limits.connections));
        else if (key == QLatin1String("workers"))
            limits.workers = int(std::min<qint64>(value, limits.workers));
        else if (key == QLatin1String("clientEnd"))
            limits.clientEndSeconds = int(std::min<qint64>(value, limits.clientEndSeconds));
        else if (key == QLatin1String("idle"))
            limits.idleSeconds = int(std::min<qint64>(value, limits.idleSeconds));
        else if (key == QLatin1String("threads"))
            limits.threads = int(std::min<qint64>(value, 1 << 20));
    }
    return limits;
}

HelperServer::HelperServer(int listenFd, QString socketPath, HelperLimits limits)
    : listenFd_(listenFd), socketPath_(std::move(socketPath)), shared_(std::make_shared<Shared>(limits))
{
    if (limits.threads > 0)
        QuelboGuardedThread::setLimit(limits.threads);
    prepareStopRequests();
    // Kept so that a connection can still be taken (and closed) when every
    // descriptor is in use; otherwise accept fails again at once, for ever.
    reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

HelperServer::~HelperServer()
{
    // Detached connection threads may keep the shared state past this: the
    // counts are said now.
    shared_->failures.flush();
    ::close(listenFd_);
    if (reserveFd_ >= 0)
        ::close(reserveFd_);
}

void HelperServer::prepareStopRequests()
{
    if (wakePipe[0] < 0)
        ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK);
}

void HelperServer::requestStop(HelperShutdownMode mode)
{
    const char byte = static_cast<char>(mode);
    [[maybe_unused]] ssize_t ignored = ::write(wakePipe[1], &byte, 1);
}

HelperShutdownMode HelperServer::run()
{
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return HelperShutdownMode::stop;
        }
        if (fds[1].revents & POLLIN) {
            char byte = 0;
            if (::read(wakePipe[0], &byte, 1) == 1) {
                const auto mode = static_cast<HelperShutdownMode>(byte);
                // A maintenance command asked for this: give its reply time to leave.
                if (mode != HelperShutdownMode::stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return mode;
            }
        }
        if (fds[0].revents & POLLIN)
            accept();
    }
}

void HelperServer::accept()
{
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EINTR || error == EAGAIN || error == ECONNABORTED)
            return;
        if ((error == EMFILE || error == ENFILE) && reserveFd_ >= 0) {
            // Out of descriptors: take the waiting connection with the one we
            // kept and close it, so the queue moves and nobody waits on it.
            ::close(reserveFd_);
            fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (!outOfDescriptors_)
                shared_->failures.failure(QStringLiteral("descriptors"),
                                          QStringLiteral("out of file descriptors; connections are closed unanswered"));
            outOfDescriptors_ = true;
        }
        // Any other failure (or no descriptor to spare): wait a little, or
        // the loop would spin on a socket that stays readable.
        pollfd wake{wakePipe[0], POLLIN, 0};
        ::poll(&wake, 1, 100);
        return;
    }
    outOfDescriptors_ = false;
    // Only programs of our own user may use the Helper.
    const auto credentials = QuelboHelperSocket::peerCredentials(fd);
    if (!credentials || credentials->uid != ::getuid()) {
        shared_->failures.failure(QStringLiteral("refused"),
                                  credentials ? QStringLiteral("refused a client of uid %1").arg(credentials->uid)
                                              : QStringLiteral("refused a client whose credentials are unreadable"));
        ::close(fd);
        return;
    }
    if (shared_->connections.load() >= shared_->limits.connections) {
        answerStatusOnly(fd);
        return;
    }
    const timeval sendTimeout{sendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    auto client = std::make_shared<Client>(fd, credentials->pid);
    ++shared_->connections;
    if (!HelperRequestPool::startDetachedThread([client, shared = shared_] { serveClient(client, shared); })) {
        // No thread to spare: this connection goes, the Helper stays.
        --shared_->connections;
        shared_->failures.failure(QStringLiteral("no thread"), QStringLiteral("no thread for a new connection; it was closed"));
    }
}

void HelperServer::answerStatusOnly(int fd)
{
    // Those places free within their brief read: wait for one rather than
    // turn the newcomer away, unless a stop is asked for meanwhile.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (shared_->statusConnections.load() >= shared_->limits.statusConnections
           && std::chrono::steady_clock::now() < giveUp) {
        pollfd wake{wakePipe[0], POLLIN, 0};
        if (::poll(&wake, 1, 5) > 0)
            break;
    }
    if (shared_->statusConnections.load() >= shared_->limits.statusConnections) {
        shared_->failures.failure(QStringLiteral("full"),
                                  QStringLiteral("%1 connections are open; a new one was closed").arg(shared_->limits.connections));
        ::close(fd);
        return;
    }
    // Every place is taken, but whether the Helper is alive must still be
    // answerable: a few connections beyond the cap are read for one small
    // request, briefly. Status is answered; anything else is told to come back.
    const timeval briefly{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &briefly, sizeof briefly);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &briefly, sizeof briefly);
    auto client = std::make_shared<Client>(fd, 0);
    ++shared_->statusConnections;
    const bool started = HelperRequestPool::startDetachedThread([client, shared = shared_] {
        ::pthread_setname_np(::pthread_self(), "helper-status");
        constexpr std::uint32_t statusFrameBytes = 64 * 1024;
        QuelboHelperFrameReader reader(client->fd, statusFrameBytes);
        auto next = reader.next();
        if (next.status == QuelboHelperFrameReader::Status::frame && next.object) {
            const auto request = QuelboHelperRequestEnvelope::fromJson(*next.object);
            if (request && request->path == QLatin1String("/v1/status")) {
                const HelperReply reply = shared->router.handle(request->method, request->path, request->body);
                client->send({request->id, reply.status, QJsonDocument(reply.body).toJson(QJsonDocument::Compact)});
            } else if (request) {
                client->send({request->id, 503, failureBody(QStringLiteral("Quelbo Helper is busy. Try again in a moment."))});
            }
        }
        ::shutdown(client->fd, SHUT_RDWR);
        --shared->statusConnections;
    });
    if (!started) {
        --shared_->statusConnections;
        shared_->failures.failure(QStringLiteral("no thread"), QStringLiteral("no thread for a new connection; it was closed"));
    }
}
