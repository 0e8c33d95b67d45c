/*
 * Answers framed requests on a Unix-domain socket from the routes a test sets, with one thread
 * accepting, one per connection and one per delayed reply. serve() reads and logs a request,
 * answer() finds its handler, send() writes the reply. lock_ guards the state these threads share
 * with the test; a peer's writeLock keeps its writes from mixing. kill() stops it all in order:
 * raise the generation, shut down the sockets, join the threads, close the descriptors.
 */
#include "FakeHelper.h"

#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FakeHelper::FakeHelper() = default;

FakeHelper::~FakeHelper()
{
    kill();
}

QString FakeHelper::socketPath() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("com.quelbo.macOS.helper"));
}

bool FakeHelper::start()
{
    auto fd = QuelboHelperSocket::listenOn(socketPath());
    if (!fd)
        return false;
    // The pipe must exist before the accept thread starts, since acceptLoop() polls its read end
    // without lock_. On failure listenFd_ is still -1, so kill() does nothing.
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        ::close(*fd);
        return false;
    }
    {
        std::lock_guard guard(lock_);
        listenFd_ = *fd;
    }
    acceptThread_ = std::thread(&FakeHelper::acceptLoop, this, *fd);
    return true;
}

// Does nothing when not started or already killed, so the destructor may follow an explicit
// kill(). A handler must not call it: it would join the thread it runs on.
void FakeHelper::kill()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(lock_);
        if (listenFd_ < 0)
            return;
        // A reply delayed under generation 0 finds 1 here, wakes early and is never sent, even
        // after restart().
        ++generation_;
        for (auto &peer : peers_)
            ::shutdown(peer->fd, SHUT_RDWR);
    }
    changed_.notify_all();
    const char wake = 'x';
    [[maybe_unused]] auto written = ::write(wakeFds_[1], &wake, 1);
    if (acceptThread_.joinable())
        acceptThread_.join();
    // Serving threads may add delayed-reply threads while they finish; a
    // connection accepted while the accept loop was being stopped is ended
    // here too, or its serving thread would wait on it for ever.
    for (;;) {
        {
            std::lock_guard guard(lock_);
            for (auto &peer : peers_)
                ::shutdown(peer->fd, SHUT_RDWR);
            threads.swap(threads_);
        }
        if (threads.empty())
            break;
        for (auto &thread : threads)
            thread.join();
        // Without this the next swap would put joined threads back into threads_, to be joined a
        // second time.
        threads.clear();
    }
    // Closed only after the joins: a descriptor number freed earlier could be reused while a
    // thread still read from it.
    std::lock_guard guard(lock_);
    for (auto &peer : peers_)
        ::close(peer->fd);
    peers_.clear();
    ::close(listenFd_);
    listenFd_ = -1;
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
    wakeFds_[0] = wakeFds_[1] = -1;
    ::unlink(QFile::encodeName(socketPath()).constData());
}

bool FakeHelper::restart()
{
    kill();
    return start();
}

void FakeHelper::route(const QString &method, const QString &path, Response response)
{
    route(method, path, [response](const Request &) { return response; });
}

// A second route for the same pair replaces the first. Both strings must match exactly.
void FakeHelper::route(const QString &method, const QString &path, Handler handler)
{
    std::lock_guard guard(lock_);
    routes_[{method, path}] = std::move(handler);
}

void FakeHelper::dropConnectionsNow()
{
    std::lock_guard guard(lock_);
    for (auto &peer : peers_)
        ::shutdown(peer->fd, SHUT_RDWR);
}

// With n = 2 the first request takes the counter to 1 and is answered, the second takes it to 0
// and is dropped. Zero means off until set again. Requests on all connections count.
void FakeHelper::dropAfterRequests(int n)
{
    std::lock_guard guard(lock_);
    dropAfter_ = n;
}

void FakeHelper::sendRawToAll(const QByteArray &bytes)
{
    // Copied so that lock_ is free during the writes: a client slow to read does not hold up the
    // other threads.
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard guard(lock_);
        peers = peers_;
    }
    for (auto &peer : peers) {
        std::lock_guard guard(peer->writeLock);
        QuelboHelperSocket::writeAll(peer->fd, bytes);
    }
}

QList<FakeHelper::Request> FakeHelper::requests() const
{
    std::lock_guard guard(lock_);
    return requests_;
}

void FakeHelper::clearRequests()
{
    std::lock_guard guard(lock_);
    requests_.clear();
}

// Counts requests logged since the last clearRequests(); false on timeout. A request counts before
// it is answered, so its reply may still be on the way.
bool FakeHelper::waitForRequests(int n, int timeoutMs) const
{
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

// replies_ is never reset, so n counts from construction, across clearRequests() and restart().
bool FakeHelper::waitForReplies(int n, int timeoutMs) const
{
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return replies_ >= n; });
}

int FakeHelper::connectionCount() const
{
    std::lock_guard guard(lock_);
    return connections_;
}

void FakeHelper::acceptLoop(int listenFd)
{
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Like the real Helper: only clients of our own user.
        if (!QuelboHelperSocket::peerIsTrusted(fd, QString())) {
            ::close(fd);
            continue;
        }
        auto peer = std::make_shared<Peer>();
        peer->fd = fd;
        std::lock_guard guard(lock_);
        peers_.push_back(peer);
        ++connections_;
        threads_.emplace_back(&FakeHelper::serve, this, peer);
    }
}

void FakeHelper::serve(std::shared_ptr<Peer> peer)
{
    QuelboHelperFrameReader reader(peer->fd, QuelboHelperFrame::maximumRequestPayloadSize);
    for (;;) {
        auto next = reader.next();
        // A closed connection just ends the thread; another status also shuts the socket down, so
        // the client sees the end. The descriptor stays open until kill().
        if (next.status != QuelboHelperFrameReader::Status::frame) {
            if (next.status != QuelboHelperFrameReader::Status::closed)
                ::shutdown(peer->fd, SHUT_RDWR);
            return;
        }
        if (!next.object)
            continue;
        auto envelope = QuelboHelperRequestEnvelope::fromJson(*next.object);
        if (!envelope)
            continue;
        Request request{envelope->id, envelope->method, envelope->path, envelope->body, envelope->headers};
        bool drop = false;
        {
            std::lock_guard guard(lock_);
            requests_.append(request);
            if (dropAfter_ > 0 && --dropAfter_ == 0)
                drop = true;
        }
        changed_.notify_all();
        if (drop) {
            ::shutdown(peer->fd, SHUT_RDWR);
            return;
        }
        answer(peer, request);
    }
}

void FakeHelper::answer(const std::shared_ptr<Peer> &peer, const Request &request)
{
    // The handler is copied and run without lock_, so it may call route() or requests() itself.
    // The generation is read before it runs, so a kill() meanwhile still cancels a delayed reply.
    Handler handler;
    quint64 generation;
    {
        std::lock_guard guard(lock_);
        auto it = routes_.find({request.method, request.path});
        if (it != routes_.end())
            handler = it->second;
        generation = generation_;
    }
    Response response = handler ? handler(request)
                                : Response{404, QByteArrayLiteral("{\"ok\":false,\"stderr\":\"unknown route\"}")};
    if (response.noReply)
        return;
    if (response.delayMs <= 0) {
        send(peer, request, response);
        return;
    }
    // Delayed replies wait on a thread of their own, so later requests on the
    // same connection are answered meanwhile.
    std::lock_guard guard(lock_);
    threads_.emplace_back([this, peer, request, response, generation] {
        sleepUnlessKilled(response.delayMs, generation);
        {
            std::lock_guard inner(lock_);
            if (generation != generation_)
                return;
        }
        send(peer, request, response);
    });
}

void FakeHelper::send(const std::shared_ptr<Peer> &peer, const Request &request, const Response &response)
{
    if (response.dropConnection) {
        ::shutdown(peer->fd, SHUT_RDWR);
        return;
    }
    QByteArray bytes;
    if (response.raw) {
        bytes = *response.raw;
    } else {
        QuelboHelperReplyEnvelope reply{request.id, response.status, response.body};
        bytes = QuelboHelperFrame::encode(reply.toJson());
    }
    {
        std::lock_guard guard(peer->writeLock);
        QuelboHelperSocket::writeAll(peer->fd, bytes);
    }
    // Raised after the write, so waitForReplies() does not return ahead of it. Raw bytes count as
    // a reply; dropConnection and noReply do not.
    std::lock_guard guard(lock_);
    ++replies_;
    changed_.notify_all();
}

// changed_ is also notified for requests and replies; the condition then puts the wait back to
// sleep for the time left.
void FakeHelper::sleepUnlessKilled(int ms, quint64 generation)
{
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return generation != generation_; });
}
