/*
 * Plays the Helper's side of a Python run with scripted HTTP replies and checks what the run
 * client makes of them: the text handed to the callbacks, the final result and the requests it
 * sent. The fixture answers start and close for each test, and a test then routes the reads, or
 * replaces a route, before it runs. stream() starts a run and turns the main thread's event loop
 * until the future is done, while its callbacks record into the fixture's fields and call optional
 * hooks that let a test act in the middle of a run. Since the close may arrive after the result,
 * tests wait for it before they look at it or clear the recorded requests.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <map>

#include <atomic>
#include <mutex>

namespace {

// Base64 is plain ASCII, so the Latin-1 conversion loses nothing, and raw bytes such as half of a
// UTF-8 character can travel inside a JSON string.
QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// One read reply of the streaming protocol.
QByteArray readReply(const QByteArray &out, const QByteArray &err, bool running, std::optional<int> exitCode = {},
                     qint64 stdoutCursor = -1, qint64 stderrCursor = -1)
{
    QJsonObject reply{{"ok", true}, {"running", running}};
    // An empty chunk leaves its key out altogether, so the client also has to cope with replies
    // that carry no "stdout" or "stderr".
    if (!out.isEmpty())
        reply.insert("stdout", b64(out));
    if (!err.isEmpty())
        reply.insert("stderr", b64(err));
    // Tests for presence, not value: exit code 0 is sent, while a reply without a code has no
    // "exitCode" key.
    if (exitCode)
        reply.insert("exitCode", *exitCode);
    // Zero is a real cursor, so the default of -1 stands for "leave it out".
    if (stdoutCursor >= 0)
        reply.insert("stdoutCursor", stdoutCursor);
    if (stderrCursor >= 0)
        reply.insert("stderrCursor", stderrCursor);
    return encode(reply);
}

// Serves the scripted read replies in order; the last one repeats.
class ReadScript {
public:
    // Needs at least one reply: with an empty list next() would index at -1.
    explicit ReadScript(QList<QByteArray> replies) : replies_(std::move(replies)) {}
    FakeHelper::Response next()
    {
        // Choosing a reply and moving on form one step under the lock, so two overlapping requests
        // cannot be given the same entry.
        std::lock_guard guard(lock_);
        // The index is clamped, not wrapped: with four replies, calls 0 to 3 get one each and a
        // fifth call, at index 4, gets the reply at 3 again.
        const QByteArray body = replies_[std::min<qsizetype>(index_, replies_.size() - 1)];
        ++index_;
        return {200, body};
    }

private:
    std::mutex lock_;
    QList<QByteArray> replies_;
    qsizetype index_ = 0;
};

// Turns the event loop instead of blocking on the future, because the run's callbacks are
// delivered on this thread and a blocked main thread would never run them.
template <typename T>
T waitWithEvents(QFuture<T> future)
{
    QElapsedTimer timer;
    timer.start();
    // The 10 ms bound one round of event handling, so the 20 s limit is still looked at when
    // events keep coming in.
    while (!future.isFinished() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(future.isFinished());
    return future.result();
}

// Fields gather over the whole test: a test that calls stream() several times finds the outputs
// and idle counts of all its runs together.
class RunRequestsTest : public HelperClientTest {
protected:
    void SetUp() override
    {
        HelperClientTest::SetUp();
        // Each start succeeds with run ID R7 unless a test routes the path again, which replaces
        // this answer.
        fake.route("POST", "/v1/python/run/start", FakeHelper::Response{200, R"({"ok":true,"runID":"R7"})"});
        fake.route("POST", "/v1/python/run/close", FakeHelper::Response{200, R"({"ok":true})"});
    }

    // Streams while this (main) thread keeps its event loop turning, as the
    // application does.
    Client::Result<QuelboHelperRunClient::RunOutput> stream(const QuelboHelperRunClient::RunCancellation &cancellation = {})
    {
        // Each callback records first and calls its hook afterwards, so a hook that cancels or
        // stops the run sees the chunk or idle already counted.
        return waitWithEvents(client->runs().runPythonStreaming("print(1)", QUrl::fromLocalFile("/work/p"), QString("main.py"),
                                              std::nullopt, false, std::nullopt,
                                              [this](const QString &text) {
                                                  outputs.append(text);
                                                  // The &= makes a miss stick: one callback on another
                                                  // thread leaves the flag false for the rest of the
                                                  // test.
                                                  onMainThread &= QThread::currentThread() == qApp->thread();
                                                  // Calling an empty std::function throws, and most
                                                  // tests set no hook.
                                                  if (onOutputHook)
                                                      onOutputHook();
                                              },
                                              [this] {
                                                  ++idles;
                                                  onMainThread &= QThread::currentThread() == qApp->thread();
                                                  if (onIdleHook)
                                                      onIdleHook();
                                              },
                                              cancellation));
    }

    // Compares the whole path, so asking for "/v1/python/run" does not pick up its "/start",
    // "/read" or "/close" requests. The order in which the fake lists them is kept, which lets
    // tests index the reads.
    QList<FakeHelper::Request> requestsTo(const QString &path) const
    {
        QList<FakeHelper::Request> found;
        for (const auto &request : fake.requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }

    // Polls for up to 5 s without turning the event loop, so a close that needed the main thread
    // to send it would time out here. It returns at once if a close has been recorded earlier in
    // the test.
    bool waitForClose()
    {
        QElapsedTimer timer;
        timer.start();
        while (requestsTo("/v1/python/run/close").isEmpty() && timer.elapsed() < 5000)
            QThread::msleep(10);
        return !requestsTo("/v1/python/run/close").isEmpty();
    }

    QList<QString> outputs;
    int idles = 0;
    bool onMainThread = true;
    std::function<void()> onOutputHook;
    std::function<void()> onIdleHook;
};

TEST_F(RunRequestsTest, QuickChunksJoinAndTheTailIsFlushed)
{
    // Cursors are running byte totals per stream: stdout goes 2, 4, 6 with each two-byte line,
    // stderr 0, 0, 5, 10. The last reply has no stdout, so that cursor stays at 6.
    auto script = std::make_shared<ReadScript>(QList<QByteArray>{
        readReply("a\n", "", true, {}, 2, 0),
        readReply("b\n", "", true, {}, 4, 0),
        readReply("c\n", "oops\n", true, {}, 6, 5),
        readReply("", "tail\n", false, 0, 6, 10),
    });
    fake.route("POST", "/v1/python/run/read", [script](const FakeHelper::Request &) { return script->next(); });

    auto result = stream();
    ASSERT_TRUE(result.has_value()) << qPrintable(result.error().errorDescription());
    EXPECT_EQ(result->first, "a\nb\nc\n");
    EXPECT_EQ(result->second, "oops\ntail\n");
    // The first chunk at once; the three that came within 0.1 s as one text,
    // each read's stdout ahead of its stderr.
    EXPECT_EQ(outputs, (QList<QString>{"a\n", "b\nc\noops\ntail\n"}));
    EXPECT_TRUE(onMainThread);

    const auto start = requestsTo("/v1/python/run/start");
    ASSERT_EQ(start.size(), 1);
    const QJsonObject startBody = json(start[0].body);
    EXPECT_EQ(startBody.value("code"), "print(1)");
    EXPECT_EQ(startBody.value("projectPath"), "/work/p");
    EXPECT_EQ(startBody.value("filename"), "main.py");
    // QUuid::fromString gives a null UUID for text that does not parse, so this checks the form of
    // the ID. The next line checks that it is sent in upper case.
    EXPECT_TRUE(QUuid::fromString(startBody.value("requestID").toString()).isNull() == false);
    EXPECT_EQ(startBody.value("requestID").toString(), startBody.value("requestID").toString().toUpper());

    // Each read sends back the cursors of the reply before it.
    const auto reads = requestsTo("/v1/python/run/read");
    ASSERT_EQ(reads.size(), 4);
    EXPECT_EQ(json(reads[0].body),
              (QJsonObject{{"runID", "R7"}, {"stdoutCursor", 0}, {"stderrCursor", 0}, {"waitMilliseconds", 400}}));
    // The fourth read carries 6 and 5 from the third reply. The 10 of the last reply is never sent
    // back, because "running" is false there and the reads end.
    EXPECT_EQ(json(reads[3].body).value("stdoutCursor").toInteger(), 6);
    EXPECT_EQ(json(reads[3].body).value("stderrCursor").toInteger(), 5);

    // The close goes out in the background, so its body can be read only after this wait.
    ASSERT_TRUE(waitForClose());
    EXPECT_EQ(json(requestsTo("/v1/python/run/close")[0].body), (QJsonObject{{"runID", "R7"}}));
    EXPECT_FALSE(client->activeRunID().has_value());
    EXPECT_FALSE(client->activeRunStreamID().has_value());
}

// Reads of a megabyte each reach the window in slices, a few per turn of
// its event loop, whole and in order (a surrogate pair is never cut), and
// the run ends only after the last of them.
TEST_F(RunRequestsTest, LongReadsAreHandedOnInSlicesAndTheRunEndsAfterTheLast)
{
    QByteArray first(1 << 20, 'a');
    // Byte 65535 is the last place of a 65536-unit slice. The four UTF-8 bytes become two UTF-16
    // units at 65535 and 65536, so a plain cut at 65536 would part them. Four bytes replace four,
    // so the array keeps its length.
    first.replace(65535, 4, "\xF0\x9F\x98\x80"); // a pair where a slice would end
    const QByteArray second(1 << 20, 'b');
    auto script = std::make_shared<ReadScript>(QList<QByteArray>{
        readReply(first, "", true, {}, first.size(), 0),
        readReply(second, "", false, 0, first.size() + second.size(), 0),
    });
    fake.route("POST", "/v1/python/run/read", [script](const FakeHelper::Request &) { return script->next(); });

    // A window that takes a millisecond for each slice: slices of one turn are counted.
    int turns = 0;
    // Keyed by the value of turns when a slice arrives; turns without a slice have no entry.
    std::map<int, int> slicesInTurn;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    // A timer of interval zero fires whenever the event loop comes round, so its count tells one
    // turn from the next.
    turn.start(0);
    onOutputHook = [&] {
        QThread::usleep(1000);
        ++slicesInTurn[turns];
    };
    auto result = stream();
    turn.stop();
    ASSERT_TRUE(result.has_value()) << qPrintable(result.error().errorDescription());
    const QString expected = QString::fromUtf8(first + second);
    EXPECT_EQ(outputs.join(QString()), expected);
    EXPECT_EQ(result->first, expected);
    for (const QString &slice : std::as_const(outputs)) {
        EXPECT_LE(slice.size(), 65536);
        // A slice that starts with a low surrogate or ends with a high one would mean that a pair
        // was cut in two.
        EXPECT_FALSE(slice.front().isLowSurrogate());
        EXPECT_FALSE(slice.back().isHighSurrogate());
    }
    // Two megabytes of input decode to 2,097,150 units, two fewer than the bytes because of the
    // pair. At no more than 65536 a slice, that takes at least 32.
    EXPECT_GE(outputs.size(), 32);
    int most = 0;
    for (const auto &[at, count] : slicesInTurn)
        most = std::max(most, count);
    // With at most 8 slices a turn, the 32 or more slices are spread over at least four turns,
    // which leaves the window room for other events between them.
    EXPECT_LE(most, 8) << "a turn of the event loop was held by the whole output";
    EXPECT_TRUE(onMainThread);
}

// Three empty reads come before the text and three after it, the last of them ending the run. Each
// stretch reports idle once, hence two idles. The first byte of "é" has to be held back until the
// next read brings the second.
TEST_F(RunRequestsTest, IdleOncePerQuietStretchAndCharactersSplitAcrossReads)
{
    // "é" is cut between two reads; the cursors of a reply without them stay.
    auto script = std::make_shared<ReadScript>(QList<QByteArray>{
        readReply("", "", true, {}, 0, 0), readReply("", "", true), readReply("", "", true),
        readReply("caf\xc3", "", true, {}, 4, 0), readReply("\xa9\n", "", true, {}, 6, 0),
        readReply("", "", true), readReply("", "", true), readReply("", "", false, 3)});
    fake.route("POST", "/v1/python/run/read", [script](const FakeHelper::Request &) { return script->next(); });

    auto result = stream();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->first, QString::fromUtf8("caf\xc3\xa9\n"));
    // Stderr stayed empty and the exit code is not zero, so a message made from the code takes its
    // place.
    EXPECT_EQ(result->second, "Python exited with code 3.");
    EXPECT_EQ(idles, 2);
    EXPECT_TRUE(onMainThread);
    const auto reads = requestsTo("/v1/python/run/read");
    // The sixth read carries the 6 of the fifth reply, a count of bytes: four with the first half
    // of "é", then two more.
    EXPECT_EQ(json(reads[5].body).value("stdoutCursor").toInteger(), 6);
}

// The error text is the program's stderr if there is any, otherwise a message for a non-zero exit
// code. Exit code 0 or a missing code leaves it empty, and a missing code also leaves the status
// unset. A negative code is a signal number with its sign turned.
TEST_F(RunRequestsTest, ErrorResultOfTheLastRead)
{
    struct Case {
        QByteArray lastRead;
        QString error;
        std::optional<QuelboExitStatus> status;
    };
    const Case cases[] = {
        {readReply("out\n", "", false, 3), "Python exited with code 3.", QuelboExitStatus::exited(3)},
        {readReply("", "Traceback\n", false, 1), "Traceback\n", QuelboExitStatus::exited(1)},
        {readReply("out\n", "", false, 0), "", QuelboExitStatus::exited(0)},
        {readReply("out\n", "", false), "", std::nullopt},
        // A crash names its signal.
        {readReply("out\n", "", false, -11), "Python exited with signal 11 (SIGSEGV).", QuelboExitStatus::killedBySignal(11)},
        // Undecodable chunks count as empty.
        {R"({"ok":true,"running":false,"stdout":"%%%","exitCode":2})", "Python exited with code 2.", QuelboExitStatus::exited(2)},
    };
    for (const Case &c : cases) {
        // One reply with "running" false is the whole run, so each case is a complete stream of a
        // single read.
        fake.route("POST", "/v1/python/run/read", FakeHelper::Response{200, c.lastRead});
        auto result = stream();
        ASSERT_TRUE(result.has_value()) << c.lastRead.constData();
        EXPECT_EQ(result->second, c.error) << c.lastRead.constData();
        EXPECT_EQ(result->exitStatus, c.status) << c.lastRead.constData();
    }
}

// The prompt is followed by three empty reads, which make one quiet stretch. The idle hook
// therefore fires once, and exactly one input and one stop request are expected.
TEST_F(RunRequestsTest, InputAndStopReachTheHelper)
{
    auto script = std::make_shared<ReadScript>(QList<QByteArray>{readReply("Name? ", "", true), readReply("", "", true),
                                                                 readReply("", "", true), readReply("", "", true),
                                                                 readReply("Hi Ada\n", "", false, -15)});
    fake.route("POST", "/v1/python/run/read", [script](const FakeHelper::Request &) { return script->next(); });
    fake.route("POST", "/v1/python/run/input", FakeHelper::Response{200, R"({"ok":true})"});
    fake.route("POST", "/v1/process/stop", FakeHelper::Response{200, R"({"ok":true,"stopped":true,"message":"terminated"})"});
    bool inputSent = false;
    bool stopped = false;
    onIdleHook = [&] {
        inputSent = client->runs().sendRunInput("Ada");
        stopped = client->runs().stopActiveRun();
    };

    auto result = stream();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(inputSent);
    EXPECT_TRUE(stopped);
    const auto input = requestsTo("/v1/python/run/input");
    ASSERT_EQ(input.size(), 1);
    // The hook sent "Ada" without a line end; the client adds the newline, so that a waiting
    // input() gets a full line.
    EXPECT_EQ(json(input[0].body), (QJsonObject{{"runID", "R7"}, {"input", b64("Ada\n")}}));
    // Input is addressed by the Helper's run ID, but a stop by the client's own request ID, which
    // is new for each run and has to be read from the start request.
    const QString requestID = json(requestsTo("/v1/python/run/start")[0].body).value("requestID").toString();
    ASSERT_EQ(requestsTo("/v1/process/stop").size(), 1);
    EXPECT_EQ(json(requestsTo("/v1/process/stop")[0].body), (QJsonObject{{"requestID", requestID}}));
    EXPECT_TRUE(client->stoppedRunIDs().contains(requestID));
    // Stopped by the user, not "killed by SIGTERM".
    EXPECT_EQ(result->second, "Process stopped.");

    // With the run over there is nothing to type into or stop, and nothing is sent.
    ASSERT_TRUE(waitForClose());
    // Cleared only after the close has arrived; a late close would otherwise land in the emptied
    // list and look like a request from the calls below.
    fake.clearRequests();
    EXPECT_FALSE(client->runs().sendRunInput("again\n"));
    EXPECT_FALSE(client->runs().stopActiveRun());
    EXPECT_TRUE(fake.requests().isEmpty());
}

// No run is started here: the active ID is set by hand, so each answer to the stop is tested by
// itself. All four count as not stopped, from a plain refusal to a 404 whose body claims success
// and a dropped connection.
TEST_F(RunRequestsTest, StopAnswersAndTheirOutcome)
{
    struct Case {
        FakeHelper::Response response;
        bool stopped;
    };
    const Case cases[] = {
        {{200, R"({"ok":true,"stopped":false,"message":"not running"})"}, false},
        {{200, R"({"ok":true,"stopped":true})"}, false}, // no "message": undecodable
        {{404, R"({"ok":true,"stopped":true,"message":"x"})"}, false},
        {{.dropConnection = true}, false},
    };
    for (const Case &c : cases) {
        client->setActiveRunID(QString("REQ-1"));
        fake.route("POST", "/v1/process/stop", c.response);
        EXPECT_EQ(client->runs().stopActiveRun(), c.stopped) << c.response.body.constData();
        // The stop is remembered whatever the Helper said, and the run stays active.
        EXPECT_TRUE(client->stoppedRunIDs().contains("REQ-1"));
        EXPECT_EQ(client->activeRunID(), QString("REQ-1"));
    }
}

// Between reads the run holds no thread: nothing sits on the client's pool
// waiting for the Helper's answer or for the main thread.
TEST_F(RunRequestsTest, AStreamWaitsOnNoThreadBetweenReads)
{
    fake.route("POST", "/v1/python/run/read", FakeHelper::Response{200, readReply("late\n", "", false, 0), 600});
    bool poolIdleWhileReading = false;
    // The output callback is left empty; a run needs no listener to deliver its result.
    auto run = client->runs().runPythonStreaming("print(1)", QUrl::fromLocalFile("/work/p"), QString("main.py"),
                                                 std::nullopt, false, std::nullopt, {});
    QElapsedTimer timer;
    timer.start();
    while (requestsTo("/v1/python/run/read").isEmpty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The state of the pool means something only while a read is out, so the test ends here if
    // none was seen.
    ASSERT_FALSE(requestsTo("/v1/python/run/read").isEmpty());
    // The start's thread may take a moment to report itself idle.
    timer.restart();
    while (client->requestPool()->activeThreadCount() > 0 && timer.elapsed() < 300)
        QThread::msleep(5);
    // An idle pool counts only if the run is still going, since after its end the pool would be
    // idle anyway.
    poolIdleWhileReading = client->requestPool()->activeThreadCount() == 0 && !run.isFinished();
    const auto result = waitWithEvents(run);
    EXPECT_TRUE(poolIdleWhileReading);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->first, "late\n");
}

// A client that goes while a read is out answers the run as unavailable
// and touches nothing of itself when the reply comes.
TEST_F(RunRequestsTest, AClientGoneWhileAReadIsOutEndsTheRunUnavailable)
{
    fake.route("POST", "/v1/python/run/read", FakeHelper::Response{200, readReply("x\n", "", false, 0), 400});
    bool outputAfterTheEnd = false;
    // The callback holds a reference to a local of this test, so the wait for the run below must
    // come before the test returns.
    auto run = client->runs().runPythonStreaming("print(1)", QUrl::fromLocalFile("/work/p"), QString("main.py"),
                                                 std::nullopt, false, std::nullopt,
                                                 [&](const QString &) { outputAfterTheEnd = true; });
    QElapsedTimer timer;
    timer.start();
    while (requestsTo("/v1/python/run/read").isEmpty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(requestsTo("/v1/python/run/read").isEmpty());
    // Destroys the client while the read is unanswered. The future is held separately, so it can
    // still be waited on and has to be completed with an error.
    client.reset();
    const auto result = waitWithEvents(run);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), Error::unavailable());
    EXPECT_FALSE(outputAfterTheEnd);
}

// The one reply says "running" and repeats without end, so nothing but the cancellation can finish
// this run. It is cancelled from inside the first output callback, and the single read shows that
// no further one was sent.
TEST_F(RunRequestsTest, CancelledStreamStillPostsItsClose)
{
    fake.route("POST", "/v1/python/run/read", FakeHelper::Response{200, readReply("tick\n", "", true)});
    auto cancellation = QuelboHelperCancellation::create();
    onOutputHook = [&] { cancellation->cancel(); };

    auto result = stream(cancellation);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, Code::cancelled);
    EXPECT_EQ(requestsTo("/v1/python/run/read").size(), 1);
    ASSERT_TRUE(waitForClose());
    EXPECT_EQ(json(requestsTo("/v1/python/run/close")[0].body), (QJsonObject{{"runID", "R7"}}));
    EXPECT_FALSE(client->activeRunID().has_value());
    EXPECT_FALSE(client->activeRunStreamID().has_value());
}

// The reply has status 200 and fails through "ok" being false; its "error" text becomes the
// message of the result. The start had succeeded, so the run is still closed.
TEST_F(RunRequestsTest, FailedReadEndsTheRunAndCloses)
{
    fake.route("POST", "/v1/python/run/read", FakeHelper::Response{200, R"({"ok":false,"error":"run vanished"})"});
    auto result = stream();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), (Error{Code::installFailed, "run vanished"}));
    ASSERT_TRUE(waitForClose());
    EXPECT_FALSE(client->activeRunID().has_value());
}

// Without a run ID from the Helper there is nothing to close, whatever made the start fail.
TEST_F(RunRequestsTest, StartFailuresSendNoClose)
{
    struct Case {
        FakeHelper::Response response;
        Error error;
    };
    // For a refused start the message is taken from "stderr" first, then from "error", then a
    // fixed text. A missing or numeric "runID" and a body that is not an object are invalid, and a
    // 500 is refused although its body looks like a success.
    const Case cases[] = {
        {{200, R"({"ok":false,"stderr":"no interpreter","error":"x"})"}, {Code::installFailed, "no interpreter"}},
        {{200, R"({"ok":false,"error":"bad request"})"}, {Code::installFailed, "bad request"}},
        {{200, R"({"ok":false})"}, {Code::installFailed, "Quelbo Helper could not run the program"}},
        {{200, R"({"ok":true})"}, Error::invalidResponse()},
        {{200, R"({"ok":true,"runID":12})"}, Error::invalidResponse()},
        {{200, R"(["ok"])"}, Error::invalidResponse()},
        {{401, ""}, Error::unauthorized()},
        {{500, R"({"ok":true,"runID":"R7"})"}, Error::invalidResponse()},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/python/run/start", c.response);
        auto result = stream();
        ASSERT_FALSE(result.has_value()) << c.response.body.constData();
        EXPECT_EQ(result.error(), c.error) << c.response.body.constData();
        EXPECT_FALSE(client->activeRunID().has_value());
    }
    // Text that is not JSON at all is a decoding failure, unlike the valid JSON array above, which
    // is an invalid response.
    fake.route("POST", "/v1/python/run/start", FakeHelper::Response{200, "not json"});
    auto garbage = stream();
    ASSERT_FALSE(garbage.has_value());
    EXPECT_EQ(garbage.error().code, Code::decodingFailed);

    // A close would be sent in the background, so checking at once could miss one that is still on
    // its way.
    QThread::msleep(100);
    EXPECT_TRUE(requestsTo("/v1/python/run/close").isEmpty());
    EXPECT_TRUE(outputs.isEmpty());
}

// A 404 on start means that the Helper has no streaming, so the same program goes to the buffered
// path under a request ID and the caller still gets a result, not an error.
TEST_F(RunRequestsTest, MissingStreamingFallsBackToTheBufferedRun)
{
    fake.route("POST", "/v1/python/run/start", FakeHelper::Response{404, R"({"ok":false})"});
    fake.route("POST", "/v1/python/run",
               FakeHelper::Response{200, R"({"ok":true,"exitCode":0,"stdout":"1\n","stderr":"","pythonExecutable":"/v/bin/python"})"});
    QList<QString> logged;
    std::mutex logLock;
    // The observer holds references to the two locals above, and the lock lets log entries from
    // other threads append to the list.
    ALog().setObserver([&](const QuelboLogEntry &entry) {
        std::lock_guard guard(logLock);
        if (entry.level == QuelboLogLevel::base)
            logged.append(entry.message);
    });

    auto result = stream();
    // Removed before the first ASSERT, which may leave the test early: the logger would otherwise
    // keep an observer that refers to destroyed locals.
    ALog().setObserver(std::nullopt);
    ASSERT_TRUE(result.has_value()) << qPrintable(result.error().errorDescription());
    EXPECT_EQ(*result, (QuelboHelperRunClient::RunOutput{"1\n", ""}));
    // The buffered path returns its text in the result alone; neither callback is called.
    EXPECT_TRUE(outputs.isEmpty());
    EXPECT_EQ(idles, 0);
    EXPECT_TRUE(logged.contains("[Helper] Streaming run is unavailable; using the buffered run."));
    const auto buffered = requestsTo("/v1/python/run");
    ASSERT_EQ(buffered.size(), 1);
    EXPECT_EQ(json(buffered[0].body).value("code"), "print(1)");
    EXPECT_TRUE(json(buffered[0].body).contains("requestID"));
    EXPECT_FALSE(client->activeRunID().has_value());
}

TEST_F(RunRequestsTest, BufferedRunReplies)
{
    // Each case sets either the output or the error, and the loop below chooses its checks by
    // which one is there.
    struct Case {
        FakeHelper::Response response;
        std::optional<QuelboHelperRunClient::RunOutput> output;
        std::optional<Code> error;
    };
    // "ok" being false is no error here when the reply has an exit code: the program ran and
    // failed, and its output is returned. A reply without "stderr" cannot be decoded, and a 404 is
    // an invalid response, as there is no further path to fall back to.
    const Case cases[] = {
        {{200, R"({"ok":false,"exitCode":3,"stdout":"partial\n","stderr":""})"},
         QuelboHelperRunClient::RunOutput{"partial\n", "Python exited with code 3."}, {}},
        {{200, R"({"ok":false,"exitCode":1,"stdout":"","stderr":"ValueError\n"})"}, QuelboHelperRunClient::RunOutput{"", "ValueError\n"}, {}},
        {{200, R"({"ok":true,"exitCode":0,"stdout":"x"})"}, {}, Code::decodingFailed},
        {{401, ""}, {}, Code::unauthorized},
        {{404, ""}, {}, Code::invalidResponse},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/python/run", c.response);
        auto result = client->runs().runPythonBuffered("x", QUrl::fromLocalFile("/p"), std::nullopt, std::nullopt, false, std::nullopt);
        if (c.output) {
            ASSERT_TRUE(result.has_value()) << c.response.body.constData();
            EXPECT_EQ(*result, *c.output);
        } else {
            ASSERT_FALSE(result.has_value()) << c.response.body.constData();
            EXPECT_EQ(result.error().code, *c.error);
        }
        // The active run ID is cleared after a failure as well as after a result.
        EXPECT_FALSE(client->activeRunID().has_value());
    }
}

TEST_F(RunRequestsTest, CloseTaskAfterTheClientIsGoneSendsNothing)
{
    // Destroyed right after scheduling: the close either completes while the
    // client still exists or is never sent; nothing arrives afterwards.
    client->runs().closeRunInBackground("R9");
    client.reset();
    // Either count, 0 or 1, is fine at this point; the test fails only if the number changes
    // later.
    const int closes = int(requestsTo("/v1/python/run/close").size());
    // The client's end waited for its background tasks: a close not sent by
    // then never will be.
    QThread::msleep(100);
    EXPECT_EQ(int(requestsTo("/v1/python/run/close").size()), closes);
}

} // namespace
