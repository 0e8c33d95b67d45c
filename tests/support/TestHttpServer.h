#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QThread;
class TestHttpServerWorker;

// A small HTTP/1.1 server on 127.0.0.1 that plays an outside service in tests.
// It serves on its own thread, so a test that blocks the main thread is still
// answered. Connections are kept alive as QNetworkAccessManager expects;
// handlers run on the server's thread.
class TestHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;  // without the query
        QByteArray query; // the text after "?", without it
        QMap<QByteArray, QByteArray> headers; // names lower-case
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers{};
        QByteArray body{};        // sent with Content-Length when `chunks` is empty
        QList<QByteArray> chunks{}; // when non-empty: Transfer-Encoding: chunked, one chunk each ...
        int chunkDelayMs = 0;     // ... with this pause between chunks
        int delayMs = 0;          // pause before the status line
        bool dropConnection = false; // close without answering
        bool closeMidBody = false;   // with `chunks`: close after the last chunk without ending the body
    };
    using Handler = std::function<Response(const Request &)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    bool listen(); // false on failure
    // On a fixed port, for a service the application finds at its own
    // address; false when the port is taken.
    bool listen(quint16 port);
    quint16 port() const;
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const; // http://127.0.0.1:<port><path>

    void route(const QByteArray &method, const QByteArray &path, Response response);
    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    // Unrouted requests get 404 with an empty body.

    QList<Request> requests() const; // every request received, in order (thread-safe)
    void clearRequests();

private:
    friend class TestHttpServerWorker;
    Response answer(const Request &request);

    mutable QMutex lock_;
    QMap<QPair<QByteArray, QByteArray>, Handler> routes_;
    QList<Request> requests_;
    quint16 port_ = 0;
    QThread *thread_ = nullptr;
    TestHttpServerWorker *worker_ = nullptr;
};
