/*
 * Answers HTTP requests from a table of handlers on a thread of its own. A worker object on that
 * thread owns the sockets: incoming bytes collect in a buffer per connection, parseRequest() cuts
 * one request off the front, the owner's answer() records it and picks the handler, and send()
 * writes the response, through timers where pauses are asked for. A connection handles one request
 * at a time, and finish() turns to the next one already buffered. The routes and recorded requests
 * are shared with the test's thread under lock_, while the worker's own state is touched on the
 * server thread alone once it runs.
 */
#include "support/TestHttpServer.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 529: return "Overloaded";
    default: return "Status";
    }
}

// Header names are case-insensitive in HTTP, so a handler's "content-length" counts as
// "Content-Length".
bool hasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One connection's state on the server thread.
struct Connection {
    // Turns null when the socket is deleted, so steps that run later can tell that the client has
    // gone.
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false; // a response is being sent; later requests wait in the buffer
};

// After incomplete the caller keeps its buffer and parses again from the start when more bytes
// arrive; malformed ends the connection.
enum class ParseResult { incomplete, complete, malformed };

// Decodes a chunked request body starting at `from`; sets `end` past it.
ParseResult parseChunkedBody(const QByteArray &data, qsizetype from, QByteArray &body, qsizetype &end)
{
    qsizetype pos = from;
    body.clear();
    // For "4\r\nWiki\r\n0\r\n\r\n" read from 0, the first size line ends at 1, so pos becomes 3,
    // "Wiki" is taken and pos moves to 9. The zero size there moves it to 12, where the empty line
    // is found, and end is 14.
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return ParseResult::incomplete;
        QByteArray sizeText = data.mid(pos, lineEnd - pos);
        // A chunk extension after ";" is dropped, so "1a;name=x" reads as hexadecimal 1a, 26
        // bytes.
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return ParseResult::malformed;
        pos = lineEnd + 2;
        if (size == 0) {
            // Skip trailers up to the empty line.
            for (;;) {
                const qsizetype trailerEnd = data.indexOf("\r\n", pos);
                if (trailerEnd < 0)
                    return ParseResult::incomplete;
                const bool empty = trailerEnd == pos;
                pos = trailerEnd + 2;
                if (empty) {
                    end = pos;
                    return ParseResult::complete;
                }
            }
        }
        // The 2 stands for the line break after the chunk's data; a chunk is taken only once both
        // have arrived.
        if (data.size() < pos + size + 2)
            return ParseResult::incomplete;
        body += data.mid(pos, size);
        pos += size + 2;
    }
}

ParseResult parseRequest(const QByteArray &data, TestHttpServer::Request &request, bool &keepAlive, qsizetype &consumed)
{
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    // Without the blank line that ends the headers there is nothing to parse yet, but past 1 MiB
    // the wait is given up.
    if (headerEnd < 0)
        return data.size() > 1024 * 1024 ? ParseResult::malformed : ParseResult::incomplete;
    // Splitting at "\n" leaves a "\r" on each line, which the trimmed() calls below remove.
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3)
        return ParseResult::malformed;
    request = {};
    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    // "/a?b=1" gives the path "/a" and the query "b=1". Routes are looked up by path alone, so the
    // query plays no part in the choice of handler.
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    const QByteArray version = requestLine[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Repeated headers are joined into one value: "Accept: a" and "Accept: b" become "a, b".
        if (request.headers.contains(name))
            request.headers[name] += ", " + value;
        else
            request.headers.insert(name, value);
    }
    const QByteArray connection = request.headers.value("connection").toLower();
    // HTTP/1.1 keeps the connection open unless told to close; other versions close it unless
    // keep-alive is asked for.
    keepAlive = version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");

    const qsizetype bodyStart = headerEnd + 4;
    // Checked before Content-Length because a chunked body carries its own length, and in HTTP the
    // chunked coding takes precedence.
    if (request.headers.value("transfer-encoding").toLower().contains("chunked"))
        return parseChunkedBody(data, bodyStart, request.body, consumed);
    // Starts as true so that a missing Content-Length passes as length 0; a value that isn't a
    // number clears it.
    bool ok = true;
    const QByteArray lengthText = request.headers.value("content-length");
    const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0)
        return ParseResult::malformed;
    if (data.size() < bodyStart + length)
        return ParseResult::incomplete;
    request.body = data.mid(bodyStart, length);
    // Bytes after the body belong to the next request and stay in the caller's buffer.
    consumed = bodyStart + length;
    return ParseResult::complete;
}

// The size is written in hexadecimal: 26 bytes are sent as "1a", a line break, the data and
// another line break.
QByteArray chunkFrame(const QByteArray &chunk)
{
    return QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
}

} // namespace

// Lives on the server thread and owns the listening socket and every connection.
class TestHttpServerWorker : public QObject {
public:
    explicit TestHttpServerWorker(TestHttpServer *owner) : owner_(owner) {}

    // Has to run on the server thread, where the sockets must live. Port 0 lets the system choose
    // a free port; the return value is the real port, or 0 when listening failed.
    quint16 start(quint16 port)
    {
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost, port))
            return 0;
        QObject::connect(server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = server_->nextPendingConnection())
                accept(socket);
        });
        return server_->serverPort();
    }

    void stop()
    {
        delete server_; // closes the listening socket and, as their parent, every connection
        server_ = nullptr;
    }

private:
    void accept(QTcpSocket *socket)
    {
        // Shared by the socket's slot and the pending timers, so the state lives as long as any of
        // them may still use it.
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] {
            connection->buffer += connection->socket->readAll();
            serveNext(connection);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void serveNext(const std::shared_ptr<Connection> &connection)
    {
        // Bytes that arrive during a response only collect in the buffer; finish() comes back for
        // them.
        if (connection->busy || !connection->socket)
            return;
        TestHttpServer::Request request;
        bool keepAlive = true;
        qsizetype consumed = 0;
        switch (parseRequest(connection->buffer, request, keepAlive, consumed)) {
        case ParseResult::incomplete:
            return;
        case ParseResult::malformed:
            connection->socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            connection->socket->disconnectFromHost();
            connection->buffer.clear();
            return;
        case ParseResult::complete:
            break;
        }
        connection->buffer.remove(0, consumed);
        connection->busy = true;
        // The handler runs right here on the server thread, so one that blocks holds up every
        // other connection as well.
        const TestHttpServer::Response response = owner_->answer(request);
        const bool head = request.method == "HEAD";
        // The socket is the timer's context: if the client disconnects during the delay and the
        // socket is deleted, send() isn't called. Using a timer instead of sleeping leaves the
        // thread free for other connections.
        QTimer::singleShot(std::max(0, response.delayMs), connection->socket.data(),
                           [this, connection, response, keepAlive, head] { send(connection, response, keepAlive, head); });
    }

    void send(const std::shared_ptr<Connection> &connection, const TestHttpServer::Response &response, bool keepAlive,
              bool head)
    {
        QTcpSocket *socket = connection->socket;
        if (!socket)
            return;
        // abort() closes at once and discards unsent data, so the client sees the connection end
        // without a status line.
        if (response.dropConnection) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        QByteArray head_ = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto &[name, value] : response.headers)
            head_ += name + ": " + value + "\r\n";
        // A handler may close the connection itself with "Connection: close".
        for (const auto &[name, value] : response.headers)
            if (name.compare("Connection", Qt::CaseInsensitive) == 0 && value.toLower().contains("close"))
                keepAlive = false;
        // A non-empty chunks list wins over body, which is then not sent.
        const bool chunked = !response.chunks.isEmpty();
        if (chunked)
            head_ += "Transfer-Encoding: chunked\r\n";
        else if (!hasHeader(response.headers, "Content-Length"))
            head_ += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        if (!keepAlive && !hasHeader(response.headers, "Connection"))
            head_ += "Connection: close\r\n";
        head_ += "\r\n";
        socket->write(head_);
        // A HEAD response has the same headers, including the length of the body, but the body
        // itself must not follow. As routes match the method exactly, HEAD needs a route of its
        // own.
        if (head) {
            finish(connection, keepAlive);
            return;
        }
        if (!chunked) {
            socket->write(response.body);
            finish(connection, keepAlive);
            return;
        }
        sendChunk(connection, response, 0, keepAlive);
    }

    void sendChunk(const std::shared_ptr<Connection> &connection, const TestHttpServer::Response &response,
                   qsizetype index, bool keepAlive)
    {
        QTcpSocket *socket = connection->socket;
        if (!socket)
            return;
        // An empty chunk would end the body early, so it is left out.
        if (!response.chunks[index].isEmpty())
            socket->write(chunkFrame(response.chunks[index]));
        if (index + 1 == response.chunks.size()) {
            // Leaving out the closing zero chunk is what lets the client notice that the body was
            // cut short.
            if (response.closeMidBody) {
                socket->flush();
                socket->disconnectFromHost();
                return;
            }
            socket->write("0\r\n\r\n");
            finish(connection, keepAlive);
            return;
        }
        // Pushes this chunk towards the client before the pause, so that it doesn't wait to be
        // sent along with the next one.
        socket->flush();
        QTimer::singleShot(std::max(0, response.chunkDelayMs), socket,
                           [this, connection, response, index, keepAlive] { sendChunk(connection, response, index + 1, keepAlive); });
    }

    void finish(const std::shared_ptr<Connection> &connection, bool keepAlive)
    {
        // Must be cleared before serveNext(), which returns at once on a busy connection.
        connection->busy = false;
        if (!keepAlive) {
            connection->socket->disconnectFromHost();
            return;
        }
        connection->socket->flush();
        // A request that arrived during the response has already been read from the socket, so
        // without this call it would wait until the client sent more.
        if (!connection->buffer.isEmpty())
            serveNext(connection);
    }

    TestHttpServer *owner_;
    QTcpServer *server_ = nullptr;
};

TestHttpServer::TestHttpServer() = default;

TestHttpServer::~TestHttpServer()
{
    if (!thread_)
        return;
    // The sockets have to be deleted on their own thread, and the blocking call makes sure that is
    // done before the event loop is told to quit. The worker is deleted only after wait(), when no
    // handler can be running any more.
    QMetaObject::invokeMethod(worker_, [this] { worker_->stop(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
}

bool TestHttpServer::listen() { return listen(0); }

bool TestHttpServer::listen(quint16 fixedPort)
{
    // A further call starts nothing and ignores its port; it reports whether the first one
    // succeeded.
    if (thread_)
        return port_ != 0;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("TestHttpServer"));
    worker_ = new TestHttpServerWorker(this);
    worker_->moveToThread(thread_);
    thread_->start();
    quint16 port = 0;
    // Blocking until start() returns makes the reference to the local port valid and means that
    // the server accepts connections once listen() returns true.
    QMetaObject::invokeMethod(worker_, [this, &port, fixedPort] { port = worker_->start(fixedPort); }, Qt::BlockingQueuedConnection);
    QMutexLocker locker(&lock_);
    port_ = port;
    return port_ != 0;
}

quint16 TestHttpServer::port() const
{
    QMutexLocker locker(&lock_);
    return port_;
}

QUrl TestHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void TestHttpServer::route(const QByteArray &method, const QByteArray &path, Response response)
{
    route(method, path, Handler([response](const Request &) { return response; }));
}

void TestHttpServer::route(const QByteArray &method, const QByteArray &path, Handler handler)
{
    QMutexLocker locker(&lock_);
    // Routing the same method and path again replaces the earlier handler, also while the server
    // is running.
    routes_.insert({method, path}, std::move(handler));
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    QMutexLocker locker(&lock_);
    return requests_;
}

void TestHttpServer::clearRequests()
{
    QMutexLocker locker(&lock_);
    requests_.clear();
}

TestHttpServer::Response TestHttpServer::answer(const Request &request)
{
    Handler handler;
    {
        QMutexLocker locker(&lock_);
        requests_.append(request);
        // Takes a copy, so route() may replace the entry while this handler runs. An unknown route
        // gives an empty function, which leads to the 404 below; the request has been recorded by
        // then either way.
        handler = routes_.value({request.method, request.path});
    }
    // The handler runs outside the lock so it may look at requests() itself.
    if (!handler) {
        Response notFound;
        notFound.status = 404;
        return notFound;
    }
    return handler(request);
}
