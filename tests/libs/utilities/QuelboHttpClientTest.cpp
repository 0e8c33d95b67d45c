// The HTTP client against a local server speaking real HTTP.
#include "libs/utilities/QuelboHttpClient.h"
#include "support/AwaitFuture.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

using Response = TestHttpServer::Response;

QuelboHttpRequest get(const TestHttpServer &server, QList<int> delaysMs = {})
{
    QuelboHttpRequest request;
    request.url = server.url(QStringLiteral("/thing"));
    request.timeoutMs = 5000;
    request.retry.delaysMs = std::move(delaysMs);
    return request;
}

// Answers with each response in turn, repeating the last one.
TestHttpServer::Handler inTurn(QList<Response> responses)
{
    auto served = std::make_shared<std::atomic<int>>(0);
    return [responses, served](const TestHttpServer::Request &) {
        const int i = served->fetch_add(1);
        return responses.at(std::min<qsizetype>(i, responses.size() - 1));
    };
}

} // namespace

TEST(QuelboHttpClientTest, RetriesOnly429And5xxWithBackOff)
{
    struct Case {
        const char *name;
        QList<Response> answers;
        QList<int> delaysMs;
        int status;   // of the answer given back
        int attempts; // requests the server saw
        qint64 minimumWaitMs;
    };
    const QList<Case> cases = {
        {"429 then 200 after the back-off", {{429}, {200, {}, "fine"}}, {300, 300}, 200, 2, 300},
        {"503 twice then 200", {{503}, {503}, {200, {}, "fine"}}, {50, 100}, 200, 3, 150},
        {"500 until the retries are exhausted", {{500, {}, "broken"}}, {20, 20}, 500, 3, 40},
        {"404 is not retried", {{404}}, {20, 20}, 404, 1, 0},
        {"400 is not retried", {{400}}, {20}, 400, 1, 0},
        {"a policy without delays never retries", {{503}}, {}, 503, 1, 0},
        {"Retry-After replaces the back-off", {{429, {{"Retry-After", "1"}}}, {200}}, {10}, 200, 2, 1000},
        {"a Retry-After past the limit ends the retries", {{429, {{"Retry-After", "3600"}}}, {200}}, {10}, 429, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        ASSERT_TRUE(server.listen());
        server.route("GET", "/thing", inTurn(c.answers));
        QElapsedTimer clock;
        clock.start();
        auto future = QuelboHttpClient::send(get(server, c.delaysMs));
        EXPECT_FALSE(future.isFinished()); // the call never waits for the network
        const auto result = awaitFuture(future);
        ASSERT_TRUE(result) << quelboHttpErrorMessage(result.error().error).toStdString();
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->attempts, c.attempts);
        EXPECT_EQ(server.requests().size(), c.attempts);
        EXPECT_GE(clock.elapsed(), c.minimumWaitMs);
    }
}

TEST(QuelboHttpClientTest, GivesTheAnswerItsBodyAndHeaders)
{
    TestHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("POST", "/thing", [](const TestHttpServer::Request &request) {
        return Response{201, {{"X-Echo", request.headers.value("x-key")}}, "got " + request.body};
    });
    QuelboHttpRequest request = get(server);
    request.method = "POST";
    request.headers = {{"X-Key", "k1"}, {"Content-Type", "text/plain"}};
    request.body = "payload";
    const auto result = awaitFuture(QuelboHttpClient::send(request));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 201);
    EXPECT_EQ(result->body, QByteArray("got payload"));
    EXPECT_EQ(result->header("x-echo"), QByteArray("k1"));
}

// A worker thread without an event loop waits for an exchange on the
// network thread, and the main thread's loop plays no part in it.
TEST(QuelboHttpClientTest, AWorkerWithoutAnEventLoopWaitsForAnExchangeOnTheNetworkThread)
{
    TestHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", "/thing", Response{200, {}, "from the server"});
    const QuelboHttpRequest request = get(server);
    std::optional<QuelboHttpClient::Result> answer;
    std::thread worker([&] {
        QFuture<QuelboHttpClient::Result> reply = QuelboHttpClient::sendOnNetworkThread(request);
        reply.waitForFinished();
        answer = reply.result();
    });
    worker.join();
    ASSERT_TRUE(answer);
    ASSERT_TRUE(*answer) << answer->error().detail.toStdString();
    EXPECT_EQ((*answer)->status, 200);
    EXPECT_EQ((*answer)->body, QByteArray("from the server"));
}

TEST(QuelboHttpClientTest, FailuresEndTheExchange)
{
    struct Case {
        const char *name;
        Response answer;
        int timeoutMs;
        qint64 maximumBytes;
        QuelboHttpError error;
    };
    const QList<Case> cases = {
        {"an answer later than the time-out", {200, {}, "late", {}, 0, 3000}, 300, 1024, QuelboHttpError::timedOut},
        {"a body trickling past the time-out", {200, {}, {}, {"a", "b", "c", "d"}, 400}, 600, 1024, QuelboHttpError::timedOut},
        {"a declared length over the cap", {200, {}, QByteArray(4096, 'x')}, 5000, 1024, QuelboHttpError::responseTooLarge},
        {"a chunked body growing over the cap", {200, {}, {}, {QByteArray(800, 'x'), QByteArray(800, 'y')}}, 5000, 1024,
         QuelboHttpError::responseTooLarge},
        {"a dropped connection", {200, {}, {}, {}, 0, 0, true}, 5000, 1024, QuelboHttpError::connectionFailed},
        {"a body cut short", {200, {{"Content-Length", "100"}, {"Connection", "close"}}, "short"}, 5000, 1024,
         QuelboHttpError::connectionFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        ASSERT_TRUE(server.listen());
        server.route("GET", "/thing", c.answer);
        QuelboHttpRequest request = get(server, {10, 10});
        request.timeoutMs = c.timeoutMs;
        request.maximumResponseBytes = c.maximumBytes;
        const auto result = awaitFuture(QuelboHttpClient::send(request));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().error, c.error);
        // Failures without an answer are not retried.
        EXPECT_EQ(result.error().attempts, 1);
    }
}

TEST(QuelboHttpClientTest, RefusedConnectionsFail)
{
    quint16 port = 0;
    {
        TestHttpServer gone;
        ASSERT_TRUE(gone.listen());
        port = gone.port();
    }
    QuelboHttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/thing").arg(port));
    const auto result = awaitFuture(QuelboHttpClient::send(request));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().error, QuelboHttpError::connectionFailed);
}

TEST(QuelboHttpClientTest, ReadsRetryAfterAsSecondsOrAnHttpDate)
{
    const QDateTime now = QDateTime(QDate(2015, 10, 21), QTime(7, 28, 0), Qt::UTC);
    struct Case {
        QByteArray value;
        std::optional<qint64> ms;
    };
    const QList<Case> cases = {
        {"0", 0},
        {"3", 3000},
        {" 120 ", 120000},
        {"Wed, 21 Oct 2015 07:28:30 GMT", 30000},
        {"Wed, 21 Oct 2015 07:27:00 GMT", 0}, // a past date: at once
        {"-5", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboHttpClient::retryAfterMs(c.value, now), c.ms) << c.value.constData();
}

TEST(QuelboHttpClientTest, FollowsOnlySameOriginRedirectsAndOnlyWhenAsked)
{
    TestHttpServer server;
    TestHttpServer elsewhere; // another port: another origin
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(elsewhere.listen());
    server.route("GET", "/thing", Response{301, {{"Location", server.url(QStringLiteral("/Thing")).toEncoded()}}});
    server.route("GET", "/Thing", Response{200, {}, "canonical"});
    server.route("GET", "/away", Response{302, {{"Location", elsewhere.url(QStringLiteral("/Thing")).toEncoded()}}});
    elsewhere.route("GET", "/Thing", Response{200, {}, "other host"});
    struct Case {
        const char *name;
        QString path;
        bool follow;
        int status;
        QByteArray body;
    };
    const QList<Case> cases = {
        {"same origin, allowed", QStringLiteral("/thing"), true, 200, "canonical"},
        {"same origin, not allowed", QStringLiteral("/thing"), false, 301, {}},
        {"another origin is never followed", QStringLiteral("/away"), true, 302, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QuelboHttpRequest request = get(server);
        request.url = server.url(c.path);
        request.followSameOriginRedirects = c.follow;
        const auto result = awaitFuture(QuelboHttpClient::send(request));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->body, c.body);
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(QuelboHttpClientTest, StreamsABodyAsItArrives)
{
    enum class End { answer, failure, cancelled };
    struct Case {
        const char *name;
        QList<Response> answers;
        QList<int> delaysMs;  // retries
        int idleTimeoutMs;
        int cancelAfterChunks; // the handler cancels after this many pieces; 0 never
        QList<int> heads;      // statuses onHead saw
        QByteArray streamed;   // the pieces joined
        End end;
        int status;            // of the answer, or the failure's
        QByteArray body;       // of the answer
        std::optional<QuelboHttpError> error;
        int attempts;
    };
    const QByteArray errorBody = R"({"error":{"message":"overloaded"}})";
    const QList<Case> cases = {
        {"pieces in order, each as it comes", {{200, {}, {}, {"one ", "two ", "three"}, 150}}, {}, 0, 0, {200},
         "one two three", End::answer, 200, {}, std::nullopt, 1},
        {"a 429 before the body is tried again", {{429, {}, "slow down"}, {200, {}, {}, {"fine"}}}, {20}, 0, 0, {200},
         "fine", End::answer, 200, {}, std::nullopt, 2},
        {"an error status's JSON body is read whole", {{500, {}, {}, {errorBody.left(10), errorBody.mid(10)}, 50}}, {}, 0, 0,
         {500}, {}, End::answer, 500, errorBody, std::nullopt, 1},
        {"silence between pieces past the idle time-out", {{200, {}, {}, {"first", "late"}, 3000}}, {}, 300, 0, {200},
         "first", End::failure, 200, {}, QuelboHttpError::timedOut, 1},
        {"a connection lost inside a streamed body is a failure",
         {{200, {{"Content-Length", "100"}, {"Connection", "close"}}, "short"}}, {20, 20}, 0, 0, {200}, "short",
         End::failure, 200, {}, QuelboHttpError::connectionFailed, 1},
        {"cancelled from the handler mid-stream", {{200, {}, {}, {"a", "b", "c", "d"}, 200}}, {}, 0, 2, {200}, "ab",
         End::cancelled, 0, {}, std::nullopt, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        ASSERT_TRUE(server.listen());
        server.route("GET", "/thing", inTurn(c.answers));
        QList<int> heads;
        QList<QByteArray> pieces;
        auto cancel = std::make_shared<std::function<void()>>();
        QuelboHttpClient::StreamHandlers handlers;
        handlers.onHead = [&heads](const QuelboHttpResponse &head) {
            heads.append(head.status);
            EXPECT_TRUE(head.body.isEmpty());
            return head.status >= 200 && head.status <= 299;
        };
        handlers.onChunk = [&pieces, &c, cancel](const QByteArray &piece) {
            pieces.append(piece);
            if (pieces.size() == c.cancelAfterChunks)
                (*cancel)();
            return true;
        };
        QuelboHttpRequest request = get(server, c.delaysMs);
        request.idleTimeoutMs = c.idleTimeoutMs;
        auto stream = QuelboHttpClient::stream(request, handlers);
        *cancel = stream.cancel;
        EXPECT_TRUE(QTest::qWaitFor([&] { return stream.finished.isFinished(); }, 60000));
        EXPECT_EQ(heads, c.heads);
        EXPECT_EQ(pieces.join(), c.streamed);
        EXPECT_EQ(server.requests().size(), c.attempts);
        if (c.end == End::cancelled) {
            EXPECT_TRUE(stream.finished.isCanceled());
            EXPECT_EQ(stream.finished.resultCount(), 0);
            // Nothing arrives once it is cancelled.
            QTest::qWait(500);
            EXPECT_EQ(pieces.join(), c.streamed);
            continue;
        }
        ASSERT_EQ(stream.finished.resultCount(), 1);
        const auto result = stream.finished.result();
        if (c.end == End::answer) {
            ASSERT_TRUE(result) << result.error().detail.toStdString();
            EXPECT_EQ(result->status, c.status);
            EXPECT_EQ(result->body, c.body);
            EXPECT_EQ(result->attempts, c.attempts);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().error, *c.error);
            EXPECT_EQ(result.error().status, c.status);
            EXPECT_EQ(result.error().attempts, c.attempts);
        }
    }
}

TEST(QuelboHttpClientTest, AStreamedBodyArrivesInSeveralPieces)
{
    // The pieces are not gathered first: the first is seen while the server
    // still holds back the rest.
    TestHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", "/thing", Response{200, {}, {}, {"early", "late"}, 1500});
    QuelboHttpRequest request = get(server);
    QList<QByteArray> pieces;
    // The clock starts before the request: the server's hold starts when the
    // request arrives, which may be before the call returns.
    QElapsedTimer clock;
    clock.start();
    qint64 firstAt = -1;
    auto stream = QuelboHttpClient::stream(request, {[](const QuelboHttpResponse &) { return true; },
                                                     [&](const QByteArray &piece) {
                                                         if (pieces.isEmpty())
                                                             firstAt = clock.elapsed();
                                                         pieces.append(piece);
                                                         return true;
                                                     }});
    const auto result = awaitFuture(stream.finished);
    ASSERT_TRUE(result);
    EXPECT_EQ(pieces, (QList<QByteArray>{"early", "late"}));
    EXPECT_LT(firstAt, 1000);
    EXPECT_GE(clock.elapsed(), 1500);
}
