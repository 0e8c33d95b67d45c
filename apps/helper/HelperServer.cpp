#include "apps/helper/HelperServer.h"

#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

int wakePipe[2] = {-1, -1};

struct Client {
    explicit Client(int descriptor) : fd(descriptor) {}
    ~Client() { ::close(fd); }
    const int fd;
    std::mutex writeLock;

    void send(const QuelboHelperReplyEnvelope &reply)
    {
        const QByteArray frame = QuelboHelperFrame::encode(reply.toJson());
        std::lock_guard guard(writeLock);
        // A client that went away loses its reply; nothing else to do.
        QuelboHelperSocket::writeAll(fd, frame);
    }
};

void logLine(const QString &text)
{
    std::fprintf(stderr, "quelbo-helper: %s\n", text.toLocal8Bit().constData());
}

void serveClient(std::shared_ptr<Client> client, HelperRequestRouter *router)
{
    QuelboHelperFrameReader reader;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::recv(client->fd, chunk.data(), size_t(chunk.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        reader.append(chunk.constData(), n);
        for (;;) {
            auto next = reader.next();
            if (next.status == QuelboHelperFrameReader::Status::needMoreData)
                break;
            if (next.status == QuelboHelperFrameReader::Status::corruptStream) {
                logLine(QStringLiteral("a client sent a corrupt stream; closing it"));
                ::shutdown(client->fd, SHUT_RDWR);
                return;
            }
            if (!next.object)
                continue;
            auto request = QuelboHelperRequestEnvelope::fromJson(*next.object);
            if (!request) {
                const QJsonValue id = next.object->value(QStringLiteral("id"));
                if (id.isString() && !id.toString().isEmpty()) {
                    const QJsonObject body{{QStringLiteral("ok"), false}, {QStringLiteral("stderr"), request.error()}};
                    client->send({id.toString(), 400, QJsonDocument(body).toJson(QJsonDocument::Compact)});
                }
                continue;
            }
            // Every request on its own thread: a long run never holds up a stop.
            std::thread([client, router, envelope = *request] {
                const HelperReply reply = router->handle(envelope.method, envelope.path, envelope.body);
                client->send({envelope.id, reply.status, QJsonDocument(reply.body).toJson(QJsonDocument::Compact)});
            }).detach();
        }
    }
}

} // namespace

HelperServer::HelperServer(int listenFd, QString socketPath)
    : listenFd_(listenFd), socketPath_(std::move(socketPath)), router_([](HelperShutdownMode mode) {
          // Give the reply time to leave before the Helper goes.
          std::thread([mode] {
              std::this_thread::sleep_for(std::chrono::milliseconds(300));
              requestStop(mode);
          }).detach();
      })
{
    if (wakePipe[0] < 0)
        ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK);
}

HelperServer::~HelperServer()
{
    ::close(listenFd_);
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
            if (::read(wakePipe[0], &byte, 1) == 1)
                return static_cast<HelperShutdownMode>(byte);
        }
        if (fds[0].revents & POLLIN)
            accept();
    }
}

void HelperServer::accept()
{
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // Only programs of our own user may use the Helper.
    const auto credentials = QuelboHelperSocket::peerCredentials(fd);
    if (!credentials || credentials->uid != ::getuid()) {
        logLine(credentials ? QStringLiteral("refused a client of uid %1").arg(credentials->uid)
                            : QStringLiteral("refused a client whose credentials are unreadable"));
        ::close(fd);
        return;
    }
    std::thread(serveClient, std::make_shared<Client>(fd), &router_).detach();
}
