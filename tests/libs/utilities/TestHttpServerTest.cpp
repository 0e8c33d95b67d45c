#include "support/TestHttpServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the reply finishes (or a generous minute passes).
void waitFor(QNetworkReply *reply)
{
    if (reply->isFinished())
        return;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

class TestHttpServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    TestHttpServer server;
    QNetworkAccessManager network;
};

TEST_F(TestHttpServerTest, AnswersARouteWithStatusHeadersAndBodyAndLogsTheRequest)
{
    TestHttpServer::Response response;
    response.status = 201;
    response.headers = {{"Content-Type", "application/json"}, {"X-Request-Id", "abc"}};
    response.body = R"({"ok":true})";
    server.route("POST", "/v1/messages", response);

    QNetworkRequest request(server.url(QStringLiteral("/v1/messages?beta=true&x=1")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Api-Key", "secret-key");
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray(R"({"model":"m"})")));
    waitFor(reply.get());

    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    EXPECT_EQ(reply->rawHeader("X-Request-Id"), "abc");
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("application/json"));
    EXPECT_EQ(reply->readAll(), R"({"ok":true})");

    const QList<TestHttpServer::Request> log = server.requests();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/v1/messages");
    EXPECT_EQ(log[0].query, "beta=true&x=1");
    EXPECT_EQ(log[0].headers.value("x-api-key"), "secret-key");
    EXPECT_EQ(log[0].headers.value("content-type"), "application/json");
    EXPECT_EQ(log[0].body, R"({"model":"m"})");

    server.clearRequests();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TestHttpServerTest, UnroutedRequestsAndOtherMethodsGet404WithEmptyBody)
{
    server.route("GET", "/known", TestHttpServer::Response{.body = "yes"});
    for (const auto &[method, path] : {std::pair{"GET", "/unknown"}, std::pair{"POST", "/known"}}) {
        QNetworkRequest request(server.url(QString::fromLatin1(path)));
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method));
        waitFor(reply.get());
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404) << method << path;
        EXPECT_TRUE(reply->readAll().isEmpty());
    }
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(TestHttpServerTest, HandlerSeesTheRequestAndChoosesTheAnswer)
{
    server.route("PUT", "/echo", [](const TestHttpServer::Request &request) {
        TestHttpServer::Response response;
        response.status = request.headers.value("authorization") == "Bearer good" ? 200 : 401;
        response.body = request.body.toUpper();
        return response;
    });
    for (const auto &[token, status] : {std::pair{"Bearer good", 200}, std::pair{"Bearer bad", 401}}) {
        QNetworkRequest request(server.url(QStringLiteral("/echo")));
        request.setRawHeader("Authorization", token);
        std::unique_ptr<QNetworkReply> reply(network.put(request, QByteArray("hello")));
        waitFor(reply.get());
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        EXPECT_EQ(reply->readAll(), "HELLO");
    }
}

TEST_F(TestHttpServerTest, ChunkedBodyArrivesPieceByPiece)
{
    TestHttpServer::Response response;
    response.headers = {{"Content-Type", "text/event-stream"}};
    response.chunks = {"data: one\n\n", "data: two\n\n", "data: three\n\n"};
    response.chunkDelayMs = 150;
    server.route("GET", "/stream", response);

    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.url(QStringLiteral("/stream")))));
    QList<QByteArray> pieces;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { pieces.append(reply->readAll()); });
    waitFor(reply.get());

    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->rawHeader("Transfer-Encoding"), "chunked");
    ASSERT_GE(pieces.size(), 3);
    EXPECT_EQ(pieces.first(), "data: one\n\n");
    EXPECT_EQ(pieces.join(), "data: one\n\ndata: two\n\ndata: three\n\n");
}

TEST_F(TestHttpServerTest, DroppedConnectionIsAnErrorAndDelayHoldsTheAnswerBack)
{
    server.route("GET", "/drop", TestHttpServer::Response{.dropConnection = true});
    std::unique_ptr<QNetworkReply> dropped(network.get(QNetworkRequest(server.url(QStringLiteral("/drop")))));
    waitFor(dropped.get());
    EXPECT_NE(dropped->error(), QNetworkReply::NoError);
    EXPECT_EQ(dropped->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 0);

    server.route("GET", "/slow", TestHttpServer::Response{.body = "late", .delayMs = 300});
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> slow(network.get(QNetworkRequest(server.url(QStringLiteral("/slow")))));
    waitFor(slow.get());
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(slow->readAll(), "late");
}

// A blocking client on the main thread is still answered, and one connection
// carries several requests, including a chunked request body.
TEST_F(TestHttpServerTest, ServesABlockedMainThreadOverOneKeptAliveConnection)
{
    server.route("POST", "/a", TestHttpServer::Response{.body = "first"});
    server.route("POST", "/b", TestHttpServer::Response{.body = "second"});

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    ASSERT_TRUE(socket.waitForConnected(10000));
    socket.write("POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
                 "POST /b HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nde\r\n1\r\nf\r\n0\r\n\r\n");
    QByteArray received;
    while (!received.contains("second") && socket.waitForReadyRead(10000))
        received += socket.readAll();

    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(received.contains("Content-Length: 5\r\n\r\nfirst"));
    EXPECT_TRUE(received.contains("Content-Length: 6\r\n\r\nsecond"));
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
    const QList<TestHttpServer::Request> log = server.requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].body, "abc");
    EXPECT_EQ(log[1].body, "def");

    // A response that says "Connection: close" ends the connection.
    server.route("GET", "/bye", TestHttpServer::Response{.headers = {{"Connection", "close"}}, .body = "bye"});
    socket.write("GET /bye HTTP/1.1\r\nHost: x\r\n\r\n");
    received.clear();
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        received += socket.readAll();
    received += socket.readAll();
    EXPECT_TRUE(received.endsWith("\r\n\r\nbye"));
    EXPECT_EQ(received.count("Connection"), 1);
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
}

} // namespace
