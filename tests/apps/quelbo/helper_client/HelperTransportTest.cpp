/*
 * Exercises the socket transport against a fake Helper, bare listeners and a real Helper daemon,
 * looking at both the reply and the bookkeeping left behind. A request gets a URL and a time-out,
 * goes out through data() or dataAsync(), and comes back as a reply or an error code. The fake is
 * given its routes before the request, and tests that break a connection first wait until the
 * request has arrived. Pending and connection counts then show whether an entry leaked or a
 * connection was needlessly replaced. The later tests build their own endpoints to cover starting
 * the daemon, checking the peer's program and stalled peers.
 */
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/FakeHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Code = QuelboExternalHelperErrorCode;

// Resolves the kernel's link to the running binary. The fake's peer program is this same test
// binary, so this is the path the transport must expect for its connections to be accepted.
QString ownExecutable()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Describes the fake as the Helper to reach. With startOnDemand off, a dead fake shows up as an
// error; otherwise the transport could try to launch the executable, which by default is the test
// binary itself.
QuelboHelperEndpoint endpointFor(const FakeHelper &fake, QString executable = ownExecutable())
{
    QuelboHelperEndpoint endpoint;
    endpoint.socketPath = fake.socketPath();
    endpoint.executablePath = std::move(executable);
    endpoint.startOnDemand = false;
    return endpoint;
}

// Builds a request from a path without a leading slash; the time-out is in seconds. An empty
// method is left empty on purpose, so that the transport's own default gets tested.
QuelboHelperRequest request(const QString &path, double timeout = 5, const QString &method = {},
                            std::optional<QByteArray> body = std::nullopt)
{
    QuelboHelperRequest r;
    r.url = QUrl(QStringLiteral("x-quelbo-helper://service/") + path);
    r.method = method;
    r.body = std::move(body);
    r.timeoutInterval = timeout;
    return r;
}

// Gives each test a fresh fake and a fresh transport. Members are destroyed in reverse order, so
// the transport goes first; keep fake declared above it, because the transport's callback reads
// the fake.
class HelperTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.start());
        // The endpoint is supplied by a callback, not a fixed value, so it captures this and must
        // not outlive the fixture.
        transport = std::make_unique<QuelboHelperSocketTransport>([this] { return endpointFor(fake); });
    }

    FakeHelper fake;
    std::unique_ptr<QuelboHelperSocketTransport> transport;
};

TEST_F(HelperTransportTest, SendsEnvelopeAndReturnsStatusAndBody)
{
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true})"});
    fake.route("POST", "/v1/mcp/enabled", FakeHelper::Response{503, "nope"});

    auto reply = transport->data(request("v1/status"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->response.statusCode, 200);
    EXPECT_EQ(reply->body, QByteArray(R"({"ok":true})"));

    QuelboHelperRequest post = request("v1/mcp/enabled", 3, "POST", QByteArray(R"({"enabled":false})"));
    post.setValue("application/json", "Content-Type");
    auto refused = transport->data(post);
    ASSERT_TRUE(refused.has_value()); // judging the status is not the transport's business
    EXPECT_EQ(refused->response.statusCode, 503);
    EXPECT_EQ(refused->body, QByteArray("nope"));

    const auto log = fake.requests();
    // The two calls above block one after the other, so the log order is certain: the GET at index
    // 0, the POST at index 1.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].method, "GET"); // no method set reads as GET
    EXPECT_EQ(log[0].path, "/v1/status");
    EXPECT_TRUE(log[0].body.isEmpty());
    EXPECT_TRUE(log[0].headers.isEmpty());
    EXPECT_EQ(log[1].method, "POST");
    EXPECT_EQ(log[1].body, QByteArray(R"({"enabled":false})"));
    EXPECT_EQ(log[1].headers.value("Content-Type"), "application/json");
    EXPECT_EQ(transport->pendingRequestCount(), 0);
    // Both requests shared one connection, and the 503 did not cause it to be replaced.
    EXPECT_EQ(transport->connectionCount(), 1u);
}

TEST_F(HelperTransportTest, RequestWithoutUrlFailsWithoutSending)
{
    QuelboHelperRequest empty;
    auto reply = transport->data(empty);
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().code, Code::invalidResponse);
    EXPECT_TRUE(fake.requests().isEmpty());
    // Zero connections shows that the missing URL is caught before the transport even connects.
    EXPECT_EQ(transport->connectionCount(), 0u);
}

TEST_F(HelperTransportTest, TimeOutIsNeverShorterThanOneSecond)
{
    // With no reply ever sent, the time-out is the one thing that can end these requests.
    fake.route("GET", "/v1/slow", FakeHelper::Response{.noReply = true});
    struct Case {
        double timeout;
        double atLeast;
    };
    // All at once: the short ones (one second each) must time out before the
    // three-second one, whatever the machine's load.
    const Case cases[] = {{0.5, 0.95}, {0, 0.95}, {3, 2.95}};
    std::atomic<int> finished{0};
    struct Outcome {
        QuelboHelperTransportResult reply;
        double waited = 0;
        int order = 0;
    };
    // Sized before the threads start, so that each one writes its own element and nothing is
    // reallocated under it. The joins below make the results visible here without a lock.
    std::vector<Outcome> outcomes(std::size(cases));
    std::vector<std::thread> askers;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The index is captured by value because the loop goes on changing i while the threads
        // run.
        askers.emplace_back([&, i] {
            QElapsedTimer clock;
            clock.start();
            outcomes[i].reply = transport->data(request("v1/slow", cases[i].timeout));
            outcomes[i].waited = clock.elapsed() / 1000.0;
            // The atomic increment returns the new count, which is the rank in which this request
            // ended: 1, 2 or 3.
            outcomes[i].order = ++finished;
        });
    }
    for (auto &asker : askers)
        asker.join();
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_FALSE(outcomes[i].reply.has_value()) << cases[i].timeout;
        EXPECT_EQ(outcomes[i].reply.error().code, Code::timedOut);
        EXPECT_GE(outcomes[i].waited, cases[i].atLeast) << "time-out " << cases[i].timeout;
    }
    // Index 2 is the three-second case. Comparing ranks instead of setting an upper limit on the
    // wait keeps a slow machine from failing the test.
    EXPECT_EQ(outcomes[2].order, 3) << "a short time-out waited as long as three seconds";
    EXPECT_EQ(transport->pendingRequestCount(), 0);
}

TEST_F(HelperTransportTest, OnlyTheRequestThatTimesOutFails)
{
    fake.route("GET", "/v1/never", FakeHelper::Response{.noReply = true});
    // The reply comes after 1500 ms: later than the other request's one-second time-out, but well
    // inside this one's five seconds. The first must therefore expire while the second is still
    // waiting on the same transport.
    fake.route("GET", "/v1/later", FakeHelper::Response{200, "late but in time", 1500});

    auto first = transport->dataAsync(request("v1/never", 1));
    auto second = transport->dataAsync(request("v1/later", 5));
    first.waitForFinished();
    second.waitForFinished();

    ASSERT_FALSE(first.result().has_value());
    EXPECT_EQ(first.result().error().code, Code::timedOut);
    ASSERT_TRUE(second.result().has_value());
    EXPECT_EQ(second.result()->body, QByteArray("late but in time"));
    EXPECT_EQ(transport->pendingRequestCount(), 0);
}

TEST_F(HelperTransportTest, LateReplyIsDroppedAndLeavesNothingBehind)
{
    // The 0.5 s asked for below is raised to one second, so a reply at 1300 ms arrives about 300
    // ms after its request was given up.
    fake.route("GET", "/v1/slow", FakeHelper::Response{200, "too late", 1300});
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "fresh"});

    auto reply = transport->data(request("v1/slow", 0.5));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().code, Code::timedOut);

    // Once the late answer is on its way, check it neither resurrected the
    // entry nor confused the next request on the same connection.
    ASSERT_TRUE(fake.waitForReplies(1, 30000));
    EXPECT_EQ(transport->pendingRequestCount(), 0);
    auto next = transport->data(request("v1/status"));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->body, QByteArray("fresh"));
    // Still the first connection: a time-out gives up the request, not the stream it was sent on.
    EXPECT_EQ(transport->connectionCount(), 1u);
}

TEST_F(HelperTransportTest, HelperCrashFailsEveryWaitingRequestAndNextRequestReconnects)
{
    fake.route("GET", "/v1/wait", FakeHelper::Response{.noReply = true});
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "back"});

    QList<QFuture<QuelboHelperTransportResult>> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.append(transport->dataAsync(request("v1/wait", 30)));
    // Waiting until all three have arrived makes sure that the kill hits requests in flight, not
    // ones still being sent.
    ASSERT_TRUE(fake.waitForRequests(3));

    fake.kill();
    for (auto &future : waiting) {
        future.waitForFinished();
        ASSERT_FALSE(future.result().has_value());
        // Failed by the drop: their 30 s time-out would say timedOut.
        EXPECT_EQ(future.result().error().code, Code::unavailable);
    }
    EXPECT_EQ(transport->pendingRequestCount(), 0);

    // Nothing listens now and starting on demand is off, so this attempt fails by itself instead
    // of reviving the Helper.
    auto whileDown = transport->data(request("v1/status"));
    ASSERT_FALSE(whileDown.has_value());
    EXPECT_EQ(whileDown.error().code, Code::unavailable);

    ASSERT_TRUE(fake.restart());
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "back"});
    auto next = transport->data(request("v1/status"));
    // The error text is safe to stream here because gtest evaluates it only when the check fails;
    // error() has no meaning on a reply that holds a value.
    ASSERT_TRUE(next.has_value()) << qPrintable(next.error().errorDescription());
    EXPECT_EQ(next->body, QByteArray("back"));
    // The count adds up over the transport's life: one connection before the kill and one after
    // the restart. The failed attempt in between is not counted.
    EXPECT_EQ(transport->connectionCount(), 2u);
}

// Observers hear of a connection made and of the Helper going away while
// nothing is asked, so the application can show the Helper's state without
// a request.
TEST_F(HelperTransportTest, ObserversHearTheConnectionComeAndGoWithoutARequest)
{
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "ok"});
    // Guards both lists, so the observers may be called from a thread other than the one reading
    // the lists here.
    std::mutex lock;
    std::vector<bool> heard, heardByRemoved;
    // Returns a copy, made while the lock is still held, so callers can compare it without racing
    // a new event.
    const auto events = [&](std::vector<bool> &list) {
        std::lock_guard guard(lock);
        return list;
    };
    // Polls until at least count events are in or ten seconds have passed, then returns whatever
    // is there. A missing or surplus event thus shows up in the caller's comparison of the whole
    // list.
    const auto waitFor = [&](std::vector<bool> &list, std::size_t count) {
        QElapsedTimer timer;
        timer.start();
        while (events(list).size() < count && timer.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return events(list);
    };
    transport->addConnectionObserver([&](bool connected) {
        std::lock_guard guard(lock);
        heard.push_back(connected);
    });
    // The returned number is the handle needed to remove this observer again.
    const quint64 removed = transport->addConnectionObserver([&](bool connected) {
        std::lock_guard guard(lock);
        heardByRemoved.push_back(connected);
    });

    ASSERT_TRUE(transport->data(request("v1/status")).has_value());
    EXPECT_EQ(waitFor(heard, 1), std::vector<bool>({true}));
    transport->removeConnectionObserver(removed);

    // A connection closed while nothing is asked, by a Helper that still
    // answers, is an idle close: it is let go without a word.
    fake.dropConnectionsNow();
    // The transport notices the closed connection in its own time, so the state is polled with a
    // ten-second limit.
    QElapsedTimer dropped;
    dropped.start();
    while (transport->hasActiveConnection() && dropped.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(transport->hasActiveConnection());
    // Absence cannot be waited for, so a wrongly sent false gets 200 ms to turn up before the list
    // is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(events(heard), std::vector<bool>({true}));

    ASSERT_TRUE(transport->data(request("v1/status")).has_value());
    // The second true follows the first with no false between them: observers hear of the new
    // connection although the idle close was kept quiet.
    EXPECT_EQ(waitFor(heard, 2), std::vector<bool>({true, true}));
    // A Helper that goes away while nothing is asked is heard of at once.
    // (The stand-in ends its connections before its socket: it stops
    // answering first, as a Helper that is going away does.)
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "ok", 0, true});
    fake.kill();
    EXPECT_EQ(waitFor(heard, 3), std::vector<bool>({true, true, false}));
    EXPECT_FALSE(transport->hasActiveConnection());
    // Both the reconnection and the loss came after the removal, so this list still holds just the
    // first event.
    EXPECT_EQ(events(heardByRemoved), std::vector<bool>({true}));
}

TEST_F(HelperTransportTest, DroppedConnectionAfterRequestFailsItAndReconnects)
{
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "ok"});
    // The fake takes the request and then hangs up, so the transport cannot know whether it was
    // carried out.
    fake.dropAfterRequests(1);
    auto dropped = transport->data(request("v1/status"));
    ASSERT_FALSE(dropped.has_value());
    EXPECT_EQ(dropped.error().code, Code::unavailable);
    auto next = transport->data(request("v1/status"));
    ASSERT_TRUE(next.has_value());
    // One connection for the lost request and one for the next. A silent resend of the lost
    // request would have needed a further connection.
    EXPECT_EQ(fake.connectionCount(), 2);
}

TEST_F(HelperTransportTest, PeerRunningAnotherProgramIsRefused)
{
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "ok"});
    // /usr/bin/env stands for a program other than the one serving the socket. The socket itself
    // answers, so the refusal comes from comparing programs.
    QuelboHelperSocketTransport strict([this] { return endpointFor(fake, QStringLiteral("/usr/bin/env")); });
    auto reply = strict.data(request("v1/status"));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().code, Code::unavailable);
    EXPECT_FALSE(strict.hasActiveConnection());
    EXPECT_TRUE(fake.requests().isEmpty()); // nothing was sent to it

    // An expected program that does not exist must lead to refusal too, not to skipping the
    // comparison.
    QuelboHelperSocketTransport missing([this] { return endpointFor(fake, QStringLiteral("/nonexistent/quelbo-helper")); });
    EXPECT_FALSE(missing.data(request("v1/status")).has_value());
}

TEST_F(HelperTransportTest, UnreadableRepliesFailOnlyTheirOwnRequests)
{
    // A frame that is not JSON cannot be attributed: its request times out.
    fake.route("GET", "/v1/garbage", [](const FakeHelper::Request &) {
        const QByteArray payload = "this is not json";
        const quint32 n = quint32(payload.size());
        // Writes the frame by hand: a four-byte length, highest byte first, then the payload. The
        // 16 characters here give 0, 0, 0, 16. Because the length is right, the reader can step
        // over the bad payload and find the next frame.
        return FakeHelper::Response{.raw = QByteArray(1, char(n >> 24)) + char(n >> 16) + char(n >> 8) + char(n) + payload};
    });
    // A reply that names its request but is malformed fails that request at once.
    fake.route("GET", "/v1/malformed", [](const FakeHelper::Request &r) {
        // The id is the request's own, so the reply finds its owner; the status is text where a
        // number belongs, which makes it unusable.
        return FakeHelper::Response{.raw = QuelboHelperFrame::encode(
                                        QJsonObject{{"id", r.id}, {"status", "two hundred"}, {"body", ""}})};
    });
    // The 200 ms delay lets the two bad replies go first, so this one has to be read from the
    // stream after them.
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "fine", 200});

    auto garbage = transport->dataAsync(request("v1/garbage", 1));
    auto malformed = transport->dataAsync(request("v1/malformed", 10));
    auto healthy = transport->dataAsync(request("v1/status", 10));
    malformed.waitForFinished();
    healthy.waitForFinished();
    garbage.waitForFinished();

    ASSERT_FALSE(malformed.result().has_value());
    // invalidResponse, not timedOut, shows that the bad reply itself ended the request and not its
    // ten-second limit.
    EXPECT_EQ(malformed.result().error().code, Code::invalidResponse);
    ASSERT_TRUE(healthy.result().has_value());
    EXPECT_EQ(healthy.result()->body, QByteArray("fine"));
    ASSERT_FALSE(garbage.result().has_value());
    EXPECT_EQ(garbage.result().error().code, Code::timedOut);
    EXPECT_EQ(transport->connectionCount(), 1u); // the stream stayed usable
}

TEST_F(HelperTransportTest, HalfFrameThenCloseFailsWaitingRequestsOnly)
{
    fake.route("GET", "/v1/wait", FakeHelper::Response{.noReply = true});
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "ok"});
    auto waiting = transport->dataAsync(request("v1/wait", 30));
    ASSERT_TRUE(fake.waitForRequests(1));

    // The id "x" matches no waiting request and only half of the frame is sent, so all that counts
    // here is the incomplete data left in the reader.
    const QByteArray frame = QuelboHelperFrame::encode(QuelboHelperReplyEnvelope{"x", 200, "body"}.toJson());
    fake.sendRawToAll(frame.left(frame.size() / 2));
    // Gives the transport time to read the fragment before the check that nothing was concluded
    // from it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(waiting.isFinished()); // half a frame is simply not complete yet
    fake.dropConnectionsNow();

    waiting.waitForFinished();
    ASSERT_FALSE(waiting.result().has_value());
    EXPECT_EQ(waiting.result().error().code, Code::unavailable);
    // Succeeds only if the new connection starts with an empty read buffer; the leftover half
    // frame in front of its first reply would spoil the framing.
    EXPECT_TRUE(transport->data(request("v1/status")).has_value());
}

TEST_F(HelperTransportTest, CorruptLengthEndsTheConnection)
{
    fake.route("GET", "/v1/wait", FakeHelper::Response{.noReply = true});
    fake.route("GET", "/v1/status", FakeHelper::Response{200, "ok"});
    auto waiting = transport->dataAsync(request("v1/wait", 30));
    ASSERT_TRUE(fake.waitForRequests(1));
    // The reader takes the first four bytes as the length: "HTTP" is 48 54 54 50 in hex, or
    // 1,213,486,160. After a bad length there is no way to find the next frame, so the connection
    // has to end.
    fake.sendRawToAll(QByteArray("HTTP/1.1 200 OK\r\n\r\n")); // a length of about 1.2 GB

    waiting.waitForFinished();
    ASSERT_FALSE(waiting.result().has_value());
    // The waiting request fails through the lost connection, long before its own 30 seconds are
    // up.
    EXPECT_EQ(waiting.result().error().code, Code::unavailable);
    EXPECT_TRUE(transport->data(request("v1/status")).has_value());
    EXPECT_EQ(transport->connectionCount(), 2u);
}

TEST_F(HelperTransportTest, ManyConcurrentRequestsEachGetTheirOwnReply)
{
    // Echoes the body after a delay of its value modulo 7 milliseconds, so that replies overtake
    // each other: "13" waits 6 ms and "14" none. Matching replies by order of arrival would then
    // hand out wrong bodies.
    fake.route("POST", "/v1/echo", [](const FakeHelper::Request &r) {
        return FakeHelper::Response{200, r.body, int(r.body.toInt() % 7)};
    });
    constexpr int count = 200;
    std::vector<std::thread> blocking;
    std::atomic<int> blockingMatched{0};
    for (int i = 0; i < 20; ++i) {
        blocking.emplace_back([&, i] {
            for (int j = 0; j < 5; ++j) {
                // Blocking bodies run from 1000 to 1194 without repeats (19 * 10 + 4 at the end),
                // while the asynchronous ones below are 0 to 199. A reply given to the wrong
                // caller therefore cannot match by chance.
                const QByteArray body = QByteArray::number(1000 + i * 10 + j);
                auto reply = transport->data(request("v1/echo", 30, "POST", body));
                // Matches are only counted on these threads; the verdict falls on the test's
                // thread, after the joins.
                if (reply && reply->body == body)
                    ++blockingMatched;
            }
        });
    }
    QList<QFuture<QuelboHelperTransportResult>> futures;
    for (int i = 0; i < count; ++i)
        futures.append(transport->dataAsync(request("v1/echo", 30, "POST", QByteArray::number(i))));
    for (int i = 0; i < count; ++i) {
        futures[i].waitForFinished();
        ASSERT_TRUE(futures[i].result().has_value()) << i;
        EXPECT_EQ(futures[i].result()->body, QByteArray::number(i));
    }
    for (auto &t : blocking)
        t.join();
    // 20 threads with 5 requests each.
    EXPECT_EQ(blockingMatched.load(), 100);
    EXPECT_EQ(transport->pendingRequestCount(), 0);
    // Many callers start while there is no connection yet, and they must still end up sharing a
    // single one.
    EXPECT_EQ(transport->connectionCount(), 1u);
}

TEST(HelperTransportStart, StartsTheInstalledHelperWhenNothingListens)
{
    QTemporaryDir runtime;
    const QString socket = runtime.filePath("com.quelbo.macOS.helper");
    // The started daemon inherits this variable and learns from it where to listen, so it must be
    // set before the request that starts it. The path has to equal the endpoint's socket, or the
    // transport would wait at the wrong place.
    qputenv("QUELBO_TEST_HELPER_SOCKET", QFile::encodeName(socket));
    QuelboHelperSocketTransport transport([&] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = socket;
        // startOnDemand keeps its default here, unlike in the fixture's endpoint, so the transport
        // is free to launch this program.
        endpoint.executablePath = QStringLiteral(QUELBO_TEST_HELPER_DAEMON);
        return endpoint;
    });
    auto reply = transport.data(request("v1/status", 3));
    // Cleared before the first assertion, since a failing ASSERT leaves the function and later
    // tests would inherit the variable.
    qunsetenv("QUELBO_TEST_HELPER_SOCKET");
    ASSERT_TRUE(reply.has_value()) << qPrintable(reply.error().errorDescription());
    EXPECT_EQ(QJsonDocument::fromJson(reply->body).object().value("startedOnDemand").toBool(), true);
}

TEST(HelperTransportStart, NothingListeningAndNothingInstalledIsUnavailable)
{
    QTemporaryDir runtime;
    QuelboHelperSocketTransport transport([&] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = runtime.filePath("com.quelbo.macOS.helper");
        // The temporary directory is empty, so neither the socket nor the program exists: there is
        // nothing to connect to and nothing to start.
        endpoint.executablePath = runtime.filePath("bin/quelbo-helper");
        return endpoint;
    });
    auto reply = transport.data(request("v1/status", 3));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().code, Code::unavailable);
}

// A decoy: a process listens on the Helper's socket, forks a child that
// serves it, then execs the real Helper program (serving a socket of its own,
// so that it stays alive). The kernel names the exec'd process as the peer,
// and its program is the right one; yet the connection is served by the child.
TEST(HelperTransportPeerCheck, AForkThenExecDecoyIsRefusedBeforeAByteIsSent)
{
    QTemporaryDir runtime;
    const QString decoyPath = runtime.filePath("com.quelbo.macOS.helper");
    const QString realPath = runtime.filePath("real.sock");
    // The byte arrays and the address are prepared before the fork, because the child must not
    // allocate memory: another thread may have held the allocator's lock at that moment.
    const QByteArray program = QUELBO_TEST_HELPER_DAEMON;
    const QByteArray environment = "QUELBO_TEST_HELPER_SOCKET=" + QFile::encodeName(realPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed above, which leaves the copied path terminated as long as it is
    // shorter than sun_path.
    std::memcpy(address.sun_path, QFile::encodeName(decoyPath).constData(), size_t(QFile::encodeName(decoyPath).size()));
    // Carries the server's byte count back to the test. O_CLOEXEC closes the pipe in the exec'd
    // program, so after the test closes its own write end only the server holds one, and its death
    // ends the read below instead of blocking it.
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);

    const pid_t decoy = ::fork();
    ASSERT_GE(decoy, 0);
    if (decoy == 0) {
        // Only system calls from here on: the test process has threads.
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0); // kept across exec
        // The kernel reports the process that called listen() as the peer, so this must happen
        // here, before the second fork, in the process that later becomes the real program.
        if (::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listening, 8) != 0)
            ::_exit(1);
        if (::fork() == 0) {
            // The server: takes the connection and reports how many bytes came.
            ::alarm(20);
            // The alarm set above ends this process after 20 seconds if no connection ever comes.
            const int client = ::accept(listening, nullptr, nullptr);
            char buffer[4096];
            long received = 0;
            ssize_t n;
            // Reads until the transport closes its side, so the total is final when it is
            // reported.
            while ((n = ::read(client, buffer, sizeof buffer)) > 0)
                received += n;
            [[maybe_unused]] ssize_t ignored = ::write(report[1], &received, sizeof received);
            ::_exit(0);
        }
        char *argv[] = {const_cast<char *>(program.constData()), nullptr};
        // This replaces the whole environment: the program sees this one variable and serves
        // realPath, not the decoy's socket.
        char *envp[] = {const_cast<char *>(environment.constData()), nullptr};
        ::execve(program.constData(), argv, envp);
        ::_exit(127);
    }
    ::close(report[1]);
    // The exec'd program is up once its own socket answers.
    for (int i = 0; i < 500; ++i) {
        // Tries at most 500 times, 10 ms apart, which is about five seconds of waiting.
        if (auto probe = QuelboHelperSocket::connectTo(realPath)) {
            ::close(*probe);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Confirms the setup: the decoy's process id now belongs to the right program. Without this,
    // the refusal below could come from the plain program comparison and prove nothing about the
    // fork.
    ASSERT_EQ(QuelboHelperSocket::processExecutable(decoy), QFileInfo(QString::fromLocal8Bit(program)).canonicalFilePath());

    auto endpoint = [&](const QString &socket) {
        QuelboHelperEndpoint where;
        where.socketPath = socket;
        where.executablePath = QString::fromLocal8Bit(program);
        where.startOnDemand = false;
        return where;
    };
    QuelboHelperSocketTransport fooled([&] { return endpoint(decoyPath); });
    auto reply = fooled.data(request("v1/status", 3));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().code, Code::unavailable);

    long received = -1;
    // Blocks until the server reports, which it does after the transport has hung up. A server
    // that ended without reporting gives 0 here, not the size of a long.
    EXPECT_EQ(::read(report[0], &received, sizeof received), ssize_t(sizeof received));
    EXPECT_EQ(received, 0) << "the request went to the decoy";
    ::close(report[0]);

    // The same program, serving its own socket, passes the check.
    QuelboHelperSocketTransport real([&] { return endpoint(realPath); });
    // The counterpart: a check that refused everything would pass the first half of this test but
    // fail here.
    auto answered = real.data(request("v1/status", 3));
    EXPECT_TRUE(answered.has_value()) << qPrintable(answered.error().errorDescription());

    ::kill(decoy, SIGKILL);
    ::waitpid(decoy, nullptr, 0);
}

// A Helper that has stalled: it listens but never accepts, and its queue of
// waiting connections is full.
struct StalledListener {
    // Listens with the smallest backlog and never accepts, then connects until the kernel takes no
    // more. Any later connect finds the queue full.
    StalledListener()
    {
        path = dir.filePath("com.quelbo.macOS.helper");
        auto listening = QuelboHelperSocket::listenOn(path, 0);
        // A failed listen leaves -1, which the test checks before it relies on the stall.
        fd = listening ? *listening : -1;
        // Fill the queue.
        for (int i = 0; i < 16; ++i) {
            // Non-blocking, so that connecting to a full queue fails at once instead of hanging
            // the constructor.
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray encoded = QFile::encodeName(path);
            std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
            // The first failed connect is taken as the sign that the queue is full; 16 is just an
            // upper limit on the tries.
            if (::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(client);
                break;
            }
            queued.push_back(client);
        }
    }
    // Runs before the members are destroyed, so the sockets are closed before the temporary
    // directory removes their path.
    ~StalledListener()
    {
        for (int client : queued)
            ::close(client);
        ::close(fd);
    }
    QTemporaryDir dir;
    QString path;
    int fd = -1;
    std::vector<int> queued;
};

TEST(HelperTransportDeadlines, ConnectingToAStalledHelperEndsAtEachRequestsOwnTimeOut)
{
    StalledListener stalled;
    ASSERT_GE(stalled.fd, 0);
    QuelboHelperSocketTransport transport([&] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = stalled.path;
        endpoint.startOnDemand = false;
        return endpoint;
    });
    // Two callers at once: neither waits behind the other beyond its own time-out.
    auto first = std::async(std::launch::async, [&] { return transport.data(request("v1/status", 1)); });
    auto second = std::async(std::launch::async, [&] { return transport.data(request("v1/status", 1)); });
    // Thirty seconds is only a guard against hanging; the expected end is at the one-second
    // time-out.
    ASSERT_EQ(first.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "connect is not bounded";
    ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "waits under the transport's lock";
    // Compares the whole error and also fails if a reply was returned.
    EXPECT_EQ(first.get(), std::unexpected(QuelboExternalHelperError::timedOut()));
    EXPECT_EQ(second.get(), std::unexpected(QuelboExternalHelperError::timedOut()));
    EXPECT_EQ(transport.pendingRequestCount(), 0);
}

TEST(HelperTransportDeadlines, AHelperThatStopsReadingFailsTheWriteAtTheTimeOut)
{
    // Accepts the connection, then never reads a byte.
    QTemporaryDir dir;
    const QString path = dir.filePath("sock");
    auto listening = QuelboHelperSocket::listenOn(path);
    ASSERT_TRUE(listening.has_value());
    std::atomic<int> accepted{-1};
    // accept() blocks until the transport connects, so it needs a thread of its own. The accepted
    // socket stays open but unread, which makes the sender's buffers fill up.
    std::thread acceptor([&] { accepted = ::accept(*listening, nullptr, nullptr); });
    QuelboHelperSocketTransport transport([&] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = path;
        endpoint.startOnDemand = false;
        return endpoint;
    });
    // Far more than the socket buffers hold, yet small enough that encoding the
    // frame (which the deadline does not cover) stays quick on a loaded machine.
    auto big = std::async(std::launch::async,
                          [&] { return transport.data(request("v1/project/language-feature", 1, "POST", QByteArray(12 << 20, 'x'))); });
    // The body above is 12 << 20, or 12,582,912 bytes, so the write must stall partway and can
    // only be ended by its deadline.
    ASSERT_EQ(big.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the write has no deadline";
    EXPECT_EQ(big.get(), std::unexpected(QuelboExternalHelperError::timedOut()));
    // The join comes before the closes because that thread stores the descriptor to be closed.
    acceptor.join();
    ::close(accepted);
    ::close(*listening);
}

} // namespace
