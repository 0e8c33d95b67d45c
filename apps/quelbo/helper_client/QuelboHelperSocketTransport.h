#pragma once

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"

#include <QByteArray>
#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// The HTTP-like status that came with the Helper's reply.
struct QuelboHelperTransportResponse {
    qint64 statusCode = 0;
};

// One request to the Helper: the URL's path names the operation.
struct QuelboHelperRequest {
    QUrl url;
    QString method;                    // empty reads as "GET"
    std::optional<QByteArray> body;    // absent sends an empty body
    QMap<QString, QString> headers;
    double timeoutInterval = 60;       // seconds; the timer uses max(1, this)

    void setValue(const QString &value, const QString &header) { headers.insert(header, value); }
};

struct QuelboHelperTransportReply {
    QByteArray body;
    QuelboHelperTransportResponse response;
};

using QuelboHelperTransportResult = std::expected<QuelboHelperTransportReply, QuelboExternalHelperError>;

// Where the Helper is reached and which program must be behind the socket.
struct QuelboHelperEndpoint {
    QString socketPath;
    // The peer must run this program (after resolving links). Empty accepts
    // any program of our own user.
    QString executablePath;
    // Start executablePath when nothing listens on the socket.
    bool startOnDemand = true;
    // How long a just-started Helper gets to open its socket.
    int startWaitMilliseconds = 3000;
};

// The only road to the Helper: one Unix-domain socket connection shared by
// every request, replies matched to requests by identifier, each request
// timed out on its own. The connection is read by a thread of its own and
// time-outs fire on another, so a caller blocking on any thread (the main
// thread included) never needs an event loop to be answered.
class QuelboHelperSocketTransport {
public:
    using EndpointProvider = std::function<QuelboHelperEndpoint()>;

    // Reaches the installed Helper: the default socket and the program named
    // by the setting "Quelbo.Helper.ExecutablePath".
    QuelboHelperSocketTransport();
    explicit QuelboHelperSocketTransport(EndpointProvider endpoint);
    ~QuelboHelperSocketTransport();
    QuelboHelperSocketTransport(const QuelboHelperSocketTransport &) = delete;
    QuelboHelperSocketTransport &operator=(const QuelboHelperSocketTransport &) = delete;

    static QuelboHelperEndpoint defaultEndpoint();
    static QString defaultExecutablePath();

    QString serviceName() const;
    // The socket the Helper listens on, as the endpoint names it now.
    QString socketPath() const;

    // Sends the request and blocks the calling thread until its reply, its
    // time-out or the end of the connection. Any status code is a success.
    QuelboHelperTransportResult data(const QuelboHelperRequest &request);
    // The same without blocking; the future finishes on the transport's threads.
    QFuture<QuelboHelperTransportResult> dataAsync(const QuelboHelperRequest &request);

    // Told whenever a connection to the Helper is made (true) or ends
    // (false): the Helper exited, crashed or broke the stream. It runs on the
    // transport's own threads, never under its lock, and only until it is
    // removed: removal waits for a call that is under way.
    using ConnectionObserver = std::function<void(bool connected)>;
    quint64 addConnectionObserver(ConnectionObserver observer);
    void removeConnectionObserver(quint64 token);

    // ---- Starting the Helper ----------------------------------------------------
    // The Helper is installed here: the transport starts it whenever nothing
    // listens, so a Helper that ended is started again by the next request.
    bool mayStartHelper() const;
    // Why the Helper could not be started or reached the last time that was
    // tried; none once a connection is made.
    std::optional<QString> startFailure() const;
    // A Helper that keeps ending is not started for ever: at most this many
    // starts within a minute, after which a request fails until the user
    // asks for a start (allowStartingAgain).
    static constexpr int startsPerMinute = 3;
    void allowStartingAgain();
    // The Helper was asked to remove itself: the program it leaves behind
    // for a moment is not started again (a new installation is).
    void holdStarts();
    // The variables a Helper's tools read from the Helper's own environment
    // (PATH, DOCKER_HOST, DOCKER_CONTEXT, KUBECONFIG, CLOUDSDK_CONFIG, AWS_*)
    // whose values differ between the two: a Helper that runs with others
    // than the application's is started again with the application's.
    static QStringList environmentDifference(const QMap<QString, QString> &helper, const QMap<QString, QString> &application);

    // Requests registered and not yet resolved.
    qsizetype pendingRequestCount() const;
    bool hasActiveConnection() const;
    // Connections made so far.
    quint64 connectionCount() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
    // Where connecting (which may start the Helper and wait for it) runs,
    // off the caller. Last, so it goes first: the transport waits for a
    // connection being made before it lets go of its state.
    std::unique_ptr<QThreadPool> connectWorkers_;
};
