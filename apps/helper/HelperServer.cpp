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
#include <malloc.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
// This glibc's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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
    // Whether the connection waits for its next request's first byte, and
    // since when: the longest-waiting one with nothing in flight makes room
    // for a newcomer when every place is taken.
    std::atomic<bool> waitingForRequest{false};
    std::atomic<std::int64_t> waitingSince{0};
    // Set once its place is given back, by its own end or by an eviction.
    std::atomic<bool> placeReturned{false};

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
        // A large request's buffers are free now; without a trim the
        // allocator keeps their pages and the idle Helper stays as large as
        // its largest request.
        if (size >= trimAfterBytes)
            ::malloc_trim(0);
    }
    static constexpr qint64 trimAfterBytes = 1 << 20;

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
    // Gives a connection's place back, once whichever comes first: its end
    // or its eviction.
    void returnPlace(Client &client)
    {
        if (!client.placeReturned.exchange(true)) {
            --connections;
            signalPlaceFreed();
        }
    }
    // Wakes the accept loop for a connection waiting for a place.
    void signalPlaceFreed()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(placeFreed, &one, sizeof one);
    }
    // Closes the connection that has waited longest for a request with
    // nothing in flight, so that a newcomer gets its place at once; false
    // when every connection is busy.
    bool evictIdlest()
    {
        std::shared_ptr<Client> idlest;
        {
            std::lock_guard guard(clientsLock);
            std::lock_guard budget(budgetLock);
            for (const std::weak_ptr<Client> &entry : clients) {
                const auto client = entry.lock();
                if (!client || client->placeReturned || !client->waitingForRequest || client->inFlight != 0)
                    continue;
                if (!idlest || client->waitingSince < idlest->waitingSince)
                    idlest = client;
            }
        }
        if (!idlest)
            return false;
        returnPlace(*idlest);
        // Its thread sees the end at once and goes; the client connects
        // again for its next request, as after any idle close.
        ::shutdown(idlest->fd, SHUT_RDWR);
        return true;
    }
    void enlist(const std::shared_ptr<Client> &client)
    {
        std::lock_guard guard(clientsLock);
        std::erase_if(clients, [](const std::weak_ptr<Client> &entry) { return entry.expired(); });
        clients.push_back(client);
    }

    std::atomic<int> connections{0};
    std::atomic<int> statusConnections{0};
    const int placeFreed = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::mutex clientsLock;
    std::vector<std::weak_ptr<Client>> clients; // every connection with a place
};

namespace {

// Waits for the next request's first byte. A connection with nothing in
// flight that stays silent for the idle time is given up (false), so idle
// connections cannot hold every place for ever; one whose request is still
// being answered waits on.
std::int64_t monotonicMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool awaitRequest(Client &client, HelperServer::Shared &shared)
{
    client.waitingSince = monotonicMilliseconds();
    client.waitingForRequest = true;
    const struct Reading {
        Client &client;
        ~Reading() { client.waitingForRequest = false; }
    } reading{client};
    for (;;) {
        pollfd wait{client.fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, shared.limits.idleSeconds * 1000);
        if (ready > 0)
            return !client.placeReturned;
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
                refused = HelperRequestRouter::refusalBeforeBody(head.method, head.path, bodySize);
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
    // Its place is free only as this thread ends (or once it was evicted),
    // so the cap bounds the threads too.
    shared->returnPlace(*client);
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
        else if (key == QLatin1String("languageIdle"))
            limits.languageIdleSeconds = int(std::min<qint64>(value, limits.languageIdleSeconds));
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
    for (const WaitingConnection &waiting : waiting_)
        ::close(waiting.fd);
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
        pollfd fds[3] = {{listenFd_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}, {shared_->placeFreed, POLLIN, 0}};
        int timeout = -1;
        if (!waiting_.empty())
            timeout = int(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  waiting_.front().giveUp - std::chrono::steady_clock::now())
                                                  .count()));
        if (::poll(fds, 3, timeout) < 0) {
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
        if (fds[2].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] ssize_t ignored = ::read(shared_->placeFreed, &count, sizeof count);
        }
        admitWaiting();
        if (fds[0].revents & POLLIN)
            accept();
    }
}

void HelperServer::admitWaiting()
{
    while (!waiting_.empty()) {
        const WaitingConnection next = waiting_.front();
        if (std::chrono::steady_clock::now() >= next.giveUp) {
            waiting_.pop_front();
            shared_->failures.failure(QStringLiteral("full"),
                                      QStringLiteral("%1 connections are open; a new one was closed").arg(shared_->limits.connections));
            ::close(next.fd);
            continue;
        }
        if (!hasPlace() && shared_->statusConnections.load() >= shared_->limits.statusConnections)
            return;
        waiting_.pop_front();
        admit(next.fd, next.pid);
    }
}

bool HelperServer::hasPlace()
{
    // Every place taken: an idle connection makes room, so silent clients
    // (however many) never keep a newcomer from being served.
    return shared_->connections.load() < shared_->limits.connections || shared_->evictIdlest();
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
    // Those before it are served first.
    if (!waiting_.empty()) {
        wait(fd, credentials->pid);
        return;
    }
    admit(fd, credentials->pid);
}

void HelperServer::wait(int fd, pid_t pid)
{
    // Places free within moments (a connection that ends, a status read):
    // the newcomer waits for one without holding up the loop, a while at most.
    if (waiting_.size() >= std::size_t(shared_->limits.connections)) {
        const WaitingConnection oldest = waiting_.front();
        waiting_.pop_front();
        shared_->failures.failure(QStringLiteral("full"),
                                  QStringLiteral("%1 connections are open; a new one was closed").arg(shared_->limits.connections));
        ::close(oldest.fd);
    }
    waiting_.push_back({fd, pid, std::chrono::steady_clock::now() + std::chrono::seconds(3)});
}

void HelperServer::admit(int fd, pid_t pid)
{
    if (!hasPlace()) {
        if (shared_->statusConnections.load() < shared_->limits.statusConnections)
            answerStatusOnly(fd);
        else
            wait(fd, pid);
        return;
    }
    const timeval sendTimeout{sendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    // Between requests the connection waits in poll, without this time-out;
    // a client that stops in the middle of a frame loses its connection.
    const timeval receiveTimeout{sendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout);
    auto client = std::make_shared<Client>(fd, pid);
    ++shared_->connections;
    shared_->enlist(client);
    if (!HelperRequestPool::startDetachedThread([client, shared = shared_] { serveClient(client, shared); })) {
        // No thread to spare: this connection goes, the Helper stays.
        shared_->returnPlace(*client);
        shared_->failures.failure(QStringLiteral("no thread"), QStringLiteral("no thread for a new connection; it was closed"));
    }
}

void HelperServer::answerStatusOnly(int fd)
{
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
        shared->signalPlaceFreed();
    });
    if (!started) {
        --shared_->statusConnections;
        shared_->failures.failure(QStringLiteral("no thread"), QStringLiteral("no thread for a new connection; it was closed"));
    }
}
