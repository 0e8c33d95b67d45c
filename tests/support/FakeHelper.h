#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Plays the Helper on a Unix-domain socket inside a temporary runtime folder,
// speaking the real framing, for faults the real stand-in cannot be made to
// show. It serves on threads of its own, so a test blocking on a request is
// still answered.
class FakeHelper {
public:
    struct Request {
        QString id;
        QString method;
        QString path; // "/v1/status"
        QByteArray body;
        QMap<QString, QString> headers;
    };
    struct Response {
        qint64 status = 200;
        QByteArray body{};
        int delayMs = 0;                     // pause before answering
        bool noReply = false;                // never answer
        std::optional<QByteArray> raw{};     // bytes sent instead of the reply frame
        bool dropConnection = false;         // close the connection instead of answering
    };
    using Handler = std::function<Response(const Request &)>;

    FakeHelper();
    ~FakeHelper();
    FakeHelper(const FakeHelper &) = delete;
    FakeHelper &operator=(const FakeHelper &) = delete;

    bool start();        // listens on socketPath(); false on failure
    void kill();         // closes the socket and every connection, like a crash
    bool restart();      // kill() then start() on the same path
    QString socketPath() const;
    QString runtimeDir() const { return dir_.path(); }

    // Unrouted requests get 404 {"ok":false,"stderr":"unknown route"}.
    void route(const QString &method, const QString &path, Response response);
    void route(const QString &method, const QString &path, Handler handler);

    void dropConnectionsNow();
    // Close the connection on receiving the n-th request from now on (that
    // request is logged but not answered).
    void dropAfterRequests(int n);
    // Bytes written to every open connection as they stand (garbage, half frames).
    void sendRawToAll(const QByteArray &bytes);

    QList<Request> requests() const;
    void clearRequests();
    // Waits (without an event loop) until at least n requests were received.
    bool waitForRequests(int n, int timeoutMs = 5000) const;
    // Waits until at least n replies were written (delayed ones included).
    bool waitForReplies(int n, int timeoutMs = 5000) const;
    int connectionCount() const;

private:
    struct Peer {
        int fd = -1;
        std::mutex writeLock;
    };

    void acceptLoop(int listenFd);
    void serve(std::shared_ptr<Peer> peer);
    void answer(const std::shared_ptr<Peer> &peer, const Request &request);
    void send(const std::shared_ptr<Peer> &peer, const Request &request, const Response &response);
    void sleepUnlessKilled(int ms, quint64 generation);

    QTemporaryDir dir_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::map<std::pair<QString, QString>, Handler> routes_;
    QList<Request> requests_;
    std::vector<std::shared_ptr<Peer>> peers_;
    std::vector<std::thread> threads_;
    std::thread acceptThread_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int dropAfter_ = 0;
    int connections_ = 0;
    int replies_ = 0;
    quint64 generation_ = 0; // bumped by kill(): pending delayed replies are dropped
};
