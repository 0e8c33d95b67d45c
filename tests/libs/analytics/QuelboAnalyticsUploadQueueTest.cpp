/*
 * Tests the persistent upload queue and the serial worker type used with it. Events enter through
 * enqueue(), are saved to a file and leave in batches on flush(); the status and body of the reply
 * decide whether a batch is removed, retried later or split. A scripted loopback service supplies
 * the replies, while a fixed clock and a recording scheduler let tests control event age and
 * retries without real waiting. The queue works asynchronously, so a test polls snapshot() until
 * nothing is in flight before it checks the outcome. Building a second queue over the same storage
 * stands for a restart of the process.
 */
#include "AnalyticsTestSupport.h"

#include "libs/analytics/QuelboAnalyticsUploadQueue.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/analytics/QuelboSerialWorker.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDeadlineTimer>
#include <QThread>
#include <QTest>

#include <thread>

#include <gtest/gtest.h>

namespace {
// The user that the queues here accept and that payloads carry by default; enqueue refuses an
// event for another user.
const QString kUser = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// Builds the same payload each time for the same number, so tests can recompute an expected ID
// instead of storing it. The number is padded to twelve digits: payload(7) has an ID ending in
// 000000000007.
QuelboAnalyticsEventPayload payload(int i, const QString &user = kUser)
{
    QuelboAnalyticsEventPayload p;
    p.eventId = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
    p.eventAt = QStringLiteral("2024-05-01T12:34:56.789Z");
    p.bundleId = QStringLiteral("com.quelbo.macOS");
    p.eventName = QStringLiteral("screen_view");
    p.userId = user;
    p.installationId = QStringLiteral("16fd2706-8baf-433b-82eb-8c7fada847da");
    p.platform = QStringLiteral("linux");
    return p;
}

// The service: answers every upload with `status`, acknowledging the whole
// batch on 200, and remembers the event ids it received.
struct Service {
    TestHttpServer server;
    // Guards the fields below, which the request handler and the test body share.
    QMutex lock;
    QList<int> statuses; // consumed in order; the last one repeats; 0 resets the connection
    int delayMs = 0;     // a slow service
    QStringList received;
    Service()
    {
        server.listen();
        server.route("POST", "/v1/events", [this](const TestHttpServer::Request &r) {
            const QJsonArray events = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("events")).toArray();
            QMutexLocker l(&lock);
            // With {503, 200} the first request takes 503 and leaves {200}, which then answers all
            // later ones. A single entry is read without being removed, and an empty list means
            // 200.
            const int status = statuses.size() > 1 ? statuses.takeFirst() : statuses.value(0, 200);
            // IDs are noted for accepted batches alone, so a failed attempt followed by a
            // successful one lists its events once, and a real double delivery shows up as a
            // repeat.
            if (status == 200)
                for (const auto &e : events)
                    received.append(e.toObject().value(QStringLiteral("event_id")).toString());
            TestHttpServer::Response response;
            response.status = status;
            response.dropConnection = status == 0; // a reset: no answer at all
            response.delayMs = delayMs;
            // The count always matches the batch, so here the status alone decides the outcome;
            // replies with a wrong count are tested separately.
            response.body = QStringLiteral(R"({"accepted":%1})").arg(events.size()).toUtf8();
            return response;
        });
    }
};

class QuelboAnalyticsUploadQueueTest : public TempHomeTest {
protected:
    // Queues made here share the fixture's storage, clock and scheduler, so a later one finds what
    // an earlier one saved. restore() is called before the queue is handed out, ahead of any
    // enqueue by the test.
    std::shared_ptr<QuelboAnalyticsUploadQueue> makeQueue(bool enabled = true)
    {
        QuelboAnalyticsUploadQueue::Settings s;
        s.endpoint = QUrl(QStringLiteral("https://analytics.example.com"));
        s.apiKey = QStringLiteral("key-123");
        s.storage = storage;
        s.transport = std::make_shared<LoopbackTransport>(service.server);
        s.clock = clock;
        s.scheduler = scheduler;
        s.enabled = enabled;
        s.acceptedUserID = kUser;
        auto q = QuelboAnalyticsUploadQueue::make(std::move(s));
        q->restore();
        return q;
    }
    // Waits until no upload is out: the queue is idle, waiting for a retry
    // or suspended.
    void waitIdle(const std::shared_ptr<QuelboAnalyticsUploadQueue> &q)
    {
        // inFlight counts events, not requests. A timeout fails the test, but ASSERT returns from
        // this helper alone, so the caller's next lines still run.
        ASSERT_TRUE(eventually([&] { return awaitFuture(q->snapshot()).inFlight == 0; }));
    }
    QString filePath() const { return storage->filePath(); }

    Service service;
    std::shared_ptr<FileAnalyticsQueueStorage> storage = *FileAnalyticsQueueStorage::make(QStringLiteral("com.quelbo.macOS"));
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    std::shared_ptr<RecordingScheduler> scheduler = std::make_shared<RecordingScheduler>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};
}

// Covers the full life of a batch: saved, refused, restored by a second queue, accepted and
// removed from the file.
TEST_F(QuelboAnalyticsUploadQueueTest, EventsSurviveACrashAndAreSentOnceAfterRestart)
{
    service.statuses = {503};
    {
        auto q = makeQueue();
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(awaitFuture(q->enqueue(payload(i))));
        q->flush();
        waitIdle(q); // the upload failed and a retry waits
        EXPECT_EQ(awaitFuture(q->snapshot()).events.size(), 5);
        // The process ends here without the retry ever running.
    }
    ASSERT_TRUE(QFile::exists(filePath()));
    // Every permission bit for group and others; neither the file nor its directory may have one,
    // since the queued events carry user and installation IDs.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile(filePath()).permissions() & others);
    EXPECT_FALSE(QFile(QFileInfo(filePath()).absolutePath()).permissions() & others);
    service.statuses = {200};
    auto q = makeQueue();
    auto restored = awaitFuture(q->snapshot());
    ASSERT_EQ(restored.events.size(), 5);
    EXPECT_EQ(restored.attempts, QList<int>(5, 0)); // attempts start again after a restore
    q->flush();
    waitIdle(q);
    EXPECT_TRUE(awaitFuture(q->snapshot()).events.isEmpty());
    QStringList expected;
    for (int i = 0; i < 5; ++i)
        expected.append(payload(i).eventId);
    // The refused upload before the restart added nothing to this list, so equality means one
    // accepted delivery for each event, in the order queued.
    EXPECT_EQ(service.received, expected);
    const QByteArray file = [&] { QFile f(filePath()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // An emptied queue is written out as an empty list rather than leaving the sent events on
    // disk, where the next restore would find them again.
    EXPECT_EQ(file, QByteArray(R"({"events":[],"version":1})"));
    const auto uploads = service.server.requests();
    ASSERT_FALSE(uploads.isEmpty());
    EXPECT_EQ(uploads.last().headers.value("x-api-key"), QByteArray("key-123"));
    EXPECT_EQ(uploads.last().headers.value("content-type"), QByteArray("application/json"));
}

TEST_F(QuelboAnalyticsUploadQueueTest, AnUploadAnsweredWith503IsSentAgainAndCountedOnce)
{
    service.statuses = {503, 200};
    // Retries run as soon as they are scheduled, though their delays are still recorded for the
    // check below.
    scheduler->runImmediately = true;
    auto q = makeQueue();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(awaitFuture(q->enqueue(payload(i))));
    q->flush();
    // Waiting for idle is not enough by itself: nothing is in flight between the 503 and its retry
    // either, so the accepted events are awaited first.
    ASSERT_TRUE(eventually([&] {
        QMutexLocker l(&service.lock);
        return service.received.size() >= 3;
    }));
    waitIdle(q);
    const auto after = awaitFuture(q->snapshot());
    EXPECT_TRUE(after.events.isEmpty());
    EXPECT_FALSE(after.retryScheduled);
    // One recorded delay means that exactly one retry was scheduled.
    EXPECT_EQ(scheduler->takeDelays().size(), 1);
    // The same batch twice; the service counted its events once.
    const auto uploads = service.server.requests();
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].body, uploads[1].body);
    QMutexLocker l(&service.lock);
    EXPECT_EQ(service.received, (QStringList{payload(0).eventId, payload(1).eventId, payload(2).eventId}));
}

TEST(QuelboSerialWorkerTest, EndingJoinsTheRunningWorkAndLeavesNoFutureOpen)
{
    auto worker = std::make_unique<QuelboSerialWorker>(QStringLiteral("test.serial"));
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    std::atomic<bool> finished = false;
    // Holds the worker busy until released, so the destructor below is sure to meet work in
    // progress.
    auto running = worker->run([&] {
        started = true;
        while (!release.load())
            QThread::msleep(1);
        finished = true;
        return 1;
    });
    // Queued behind the blocked work, so it cannot have started when the worker is destroyed.
    auto waiting = worker->run([] { return 2; });
    ASSERT_TRUE(eventually([&] { return started.load(); }));
    // The release has to come from another thread, because reset() blocks this one until the
    // running work ends. The 50 ms pause gives reset() time to begin waiting.
    std::thread releaser([&] {
        QThread::msleep(50);
        release = true;
    });
    worker.reset();
    releaser.join();
    // The work that was running ended before the worker did; what waited
    // either ran or was cancelled, never left unfinished.
    EXPECT_TRUE(finished.load());
    ASSERT_TRUE(running.isFinished());
    EXPECT_EQ(running.result(), 1);
    // The result is not read, because the work may have been cancelled and then has none.
    EXPECT_TRUE(waiting.isFinished());
}

// Combines a dropped connection, a restart and a slow service, and expects six events to arrive
// once and in order.
TEST_F(QuelboAnalyticsUploadQueueTest, ResetsAndSlowRepliesLoseNothingAndSendNothingTwice)
{
    service.statuses = {0};
    {
        auto q = makeQueue();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(awaitFuture(q->enqueue(payload(i))));
        q->flush();
        waitIdle(q);
        // A reset connection gives no status, yet it is handled like a temporary failure: the
        // events stay and a retry is scheduled.
        EXPECT_EQ(awaitFuture(q->snapshot()).events.size(), 3);
        EXPECT_TRUE(awaitFuture(q->snapshot()).retryScheduled);
    }
    // After the restart the service is slow; events queued while an upload
    // is out wait for it and follow in order.
    {
        QMutexLocker l(&service.lock);
        service.statuses = {200};
        service.delayMs = 200;
    }
    auto q = makeQueue();
    // Sends the three restored events. The reply takes 200 ms, which leaves time to queue events 3
    // to 5 while that upload is still out.
    q->flush();
    for (int i = 3; i < 6; ++i)
        ASSERT_TRUE(awaitFuture(q->enqueue(payload(i))));
    q->flush();
    ASSERT_TRUE(eventually([&] {
        QMutexLocker l(&service.lock);
        return service.received.size() >= 6;
    }));
    waitIdle(q);
    EXPECT_TRUE(awaitFuture(q->snapshot()).events.isEmpty());
    QStringList expected;
    for (int i = 0; i < 6; ++i)
        expected.append(payload(i).eventId);
    QMutexLocker l(&service.lock);
    EXPECT_EQ(service.received, expected);
}

TEST_F(QuelboAnalyticsUploadQueueTest, RetriesBackOffThenSuspendUntilFlush)
{
    service.statuses = {503};
    auto q = makeQueue();
    ASSERT_TRUE(awaitFuture(q->enqueue(payload(1))));
    q->flush();
    // Failure n is followed by a delay of 2^n seconds plus at most 0.5: from 2, 4, 8 and 16 for
    // the first four. The fifth schedules nothing and suspends the queue.
    for (int failure = 1; failure <= 5; ++failure) {
        waitIdle(q);
        const QList<double> delays = scheduler->takeDelays();
        if (failure <= 4) {
            ASSERT_EQ(delays.size(), 1) << failure;
            const double base = 1 << failure;
            EXPECT_GE(delays[0], base);
            EXPECT_LE(delays[0], base + 0.5);
            // Runs the stored retry now instead of after its delay; it causes the next failure in
            // the loop.
            scheduler->runPending();
        } else {
            EXPECT_TRUE(delays.isEmpty());
        }
    }
    auto s = awaitFuture(q->snapshot());
    EXPECT_TRUE(s.suspended);
    // Attempts are counted per event, and the event is kept even after its last one.
    EXPECT_EQ(s.attempts, QList<int>{5});
    EXPECT_EQ(service.server.requests().size(), 5);
    service.statuses = {200};
    // An explicit flush lifts the suspension, so events held back by exhausted retries can still
    // be delivered.
    q->flush();
    waitIdle(q);
    EXPECT_TRUE(awaitFuture(q->snapshot()).events.isEmpty());
    logger->lines(); // delivered asynchronously
    EXPECT_TRUE(eventually([&] { return logger->lines().contains(QStringLiteral("error: Event retries exhausted; pending events retained")); }));
}

TEST_F(QuelboAnalyticsUploadQueueTest, RepliesDecideDropRetryOrSplit)
{
    struct Case { int status; QByteArray body; int remaining; bool retry; };
    // Each case starts with three events. 404 and 302 drop them for good, and 429 keeps them for a
    // retry. A success status needs a body whose accepted count equals the batch size, so a count
    // of 2 for 3 events, unreadable JSON and an empty 204 are all retried.
    const QList<Case> cases{
        {404, "", 0, false},
        {302, "", 0, false},
        {429, "", 3, true},
        {200, R"({"accepted":2})", 3, true},
        {200, "not json", 3, true},
        {204, "", 3, true},
    };
    for (const auto &c : cases) {
        // Cases that end in a retry leave their events in the file, and the next queue would
        // restore them and spoil its count.
        QFile::remove(filePath());
        TestHttpServer server;
        server.listen();
        server.route("POST", "/v1/events", TestHttpServer::Response{c.status, {}, c.body});
        QuelboAnalyticsUploadQueue::Settings s;
        // This root ends in a slash, unlike the one in makeQueue(), and must still lead to
        // /v1/events, where the reply is routed.
        s.endpoint = QUrl(QStringLiteral("https://analytics.example.com/"));
        s.apiKey = QStringLiteral("k");
        s.storage = storage;
        s.transport = std::make_shared<LoopbackTransport>(server);
        s.clock = clock;
        s.scheduler = scheduler;
        s.acceptedUserID = kUser;
        auto q = QuelboAnalyticsUploadQueue::make(s);
        q->restore();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(awaitFuture(q->enqueue(payload(i))));
        q->flush();
        waitIdle(q);
        auto snap = awaitFuture(q->snapshot());
        EXPECT_EQ(snap.events.size(), c.remaining) << c.status;
        EXPECT_EQ(snap.retryScheduled, c.retry) << c.status;
        // The scheduler outlives this case, so its recorded delays and waiting retries are cleared
        // before the case's server and queue go away.
        scheduler->takeDelays();
        scheduler->pending.clear();
    }
}

TEST_F(QuelboAnalyticsUploadQueueTest, TooLargeHalvesTheBatchUntilAccepted)
{
    QList<int> sizes;
    QMutex lock;
    // Replaces the default handler with one that accepts at most two events and answers 413 to
    // anything larger.
    service.server.route("POST", "/v1/events", [&](const TestHttpServer::Request &r) {
        const int n = int(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("events")).toArray().size());
        QMutexLocker l(&lock);
        sizes.append(n);
        TestHttpServer::Response response;
        response.status = n > 2 ? 413 : 200;
        response.body = QStringLiteral(R"({"accepted":%1})").arg(n).toUtf8();
        return response;
    });
    auto q = makeQueue();
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(awaitFuture(q->enqueue(payload(i))));
    q->flush();
    waitIdle(q);
    EXPECT_TRUE(awaitFuture(q->snapshot()).events.isEmpty());
    // 413 halves the limit; an accepted batch brings it back to 20.
    EXPECT_EQ(sizes, (QList<int>{9, 4, 2, 7, 3, 1, 6, 3, 1, 5, 2, 3, 1, 2}));
    EXPECT_EQ(awaitFuture(q->snapshot()).batchLimit, 20);
}

TEST_F(QuelboAnalyticsUploadQueueTest, EnqueueLimitsAndIdentity)
{
    auto q = makeQueue();
    EXPECT_EQ(awaitFuture(q->enqueue(payload(1, QStringLiteral("a3bb189e-8bf9-4888-9912-ace4e6543002")))).error(),
              QuelboAnalyticsFailure(QuelboAnalyticsError::staleIdentity()));
    QuelboAnalyticsEventPayload big = payload(2);
    big.properties = QuelboAnalyticsProperties{};
    // Pad one property until the one-event batch is exactly 64 KiB.
    const int base = int(QuelboAnalyticsEventBatch{{big}}.encoded()->size());
    big.properties = QuelboAnalyticsProperties{{QStringLiteral("p"), QuelboAnalyticsPropertyValue::string(QString())}};
    // The size with an empty string already includes the key, quotes and braces, and each added x
    // takes one byte. If this were 400, for example, 65,136 characters would fill the batch to
    // 65,536.
    const int withKey = int(QuelboAnalyticsEventBatch{{big}}.encoded()->size());
    Q_UNUSED(base);
    big.properties = QuelboAnalyticsProperties{{QStringLiteral("p"), QuelboAnalyticsPropertyValue::string(QString(65536 - withKey, QLatin1Char('x')))}};
    ASSERT_EQ(QuelboAnalyticsEventBatch{{big}}.encoded()->size(), 65536);
    EXPECT_TRUE(awaitFuture(q->enqueue(big)));
    // One character more makes 65,537 bytes, so the limit itself is allowed and the first byte
    // beyond it is refused.
    big.properties = QuelboAnalyticsProperties{{QStringLiteral("p"), QuelboAnalyticsPropertyValue::string(QString(65537 - withKey, QLatin1Char('x')))}};
    EXPECT_EQ(awaitFuture(q->enqueue(big)).error(), QuelboAnalyticsFailure(QuelboAnalyticsError::invalidField(QStringLiteral("A single encoded event exceeds 64 KiB"))));

    // A disabled queue reports success but stores nothing, so callers need not check the switch
    // before adding events.
    auto off = makeQueue(false);
    EXPECT_TRUE(awaitFuture(off->enqueue(payload(3))));
    EXPECT_TRUE(awaitFuture(off->snapshot()).events.isEmpty());
}

TEST_F(QuelboAnalyticsUploadQueueTest, RestoreRejectsAnotherVersionAndKeepsTheNewest)
{
    auto write = [&](const QByteArray &bytes) { ASSERT_TRUE(storage->save(bytes)); };
    // An unknown version is not read even when its event list is empty: the file is deleted and
    // the failure is logged.
    write(R"({"events":[],"version":2})");
    auto q = makeQueue();
    EXPECT_TRUE(awaitFuture(q->snapshot()).events.isEmpty());
    EXPECT_FALSE(QFile::exists(filePath()));
    EXPECT_TRUE(eventually([&] { return logger->lines().contains(QStringLiteral("error: Queue recovery failed; local queue cleared")); }));

    QJsonArray events;
    // 150 saved events exceed the 100 that a queue keeps, so the oldest 50, numbers 0 to 49, are
    // dropped and number 50 comes first. Stamping them with the current clock time rules out
    // expiry as the cause, and the saved attempts of 3 must come back as 0.
    for (int i = 0; i < 150; ++i)
        events.append(QJsonObject{{QStringLiteral("attempts"), 3},
                                  {QStringLiteral("payload"), *payload(i).toJson()},
                                  {QStringLiteral("queued_at"), quelboReferenceSeconds(clock->now())}});
    write(QuelboJson::encodeEscapingSolidus(QJsonObject{{QStringLiteral("events"), events}, {QStringLiteral("version"), 1}}));
    // The temporary queue lives until the end of this statement, long enough for its snapshot to
    // be awaited.
    auto restored = awaitFuture(makeQueue()->snapshot());
    ASSERT_EQ(restored.events.size(), 100);
    EXPECT_EQ(restored.events.first().eventId, payload(50).eventId);
    EXPECT_EQ(restored.attempts, QList<int>(100, 0));
}

TEST_F(QuelboAnalyticsUploadQueueTest, ExpiryAtSevenDays)
{
    auto q = makeQueue();
    ASSERT_TRUE(awaitFuture(q->enqueue(payload(1))));
    clock->advance(1);
    ASSERT_TRUE(awaitFuture(q->enqueue(payload(2))));
    clock->advance(604800); // the first is now 604,801 s old, the second exactly 604,800 s
    ASSERT_TRUE(awaitFuture(q->enqueue(payload(3))));
    auto s = awaitFuture(q->snapshot());
    // Seven days are 7 × 86,400 = 604,800 s. An event of exactly that age is kept and one a second
    // older is dropped, leaving the second and third.
    ASSERT_EQ(s.events.size(), 2);
    EXPECT_EQ(s.events.first().eventId, payload(2).eventId);
}

TEST(QuelboSerialWorkerTest, OwnerReleasedInsideItsOwnWorkDoesNotDeadlock)
{
    // As when the facade goes while its queue handles an upload reply: the
    // owner's last reference drops inside work running on the owner's queue.
    struct Owner {
        QuelboSerialWorker queue{QStringLiteral("test.serial")};
    };
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> weak = owner;
    std::atomic<bool> gate = false;
    std::atomic<bool> done = false;
    // The closure holds its own reference to the owner, and is mutable so that it can drop it from
    // inside the work.
    owner->queue.async([keep = owner, &gate, &done]() mutable {
        while (!gate.load())
            QThread::msleep(1);
        keep.reset();
        done = true;
    });
    // This reference must go before the gate opens. The closure's copy is then the last one, and
    // the worker is destroyed on its own thread, where waiting for the running work would mean
    // waiting for itself.
    owner.reset();
    gate = true;
    EXPECT_TRUE(eventually([&] { return done.load() && weak.expired(); }));
}

TEST_F(QuelboAnalyticsUploadQueueTest, AfterStopSendingTheReplyOutIsHandledAndNothingElseIsSent)
{
    // A slow reply keeps the first upload out long enough for stopSending() to be called during
    // it.
    service.delayMs = 300;
    auto q = makeQueue();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(awaitFuture(q->enqueue(payload(i))));
    q->flush();
    ASSERT_TRUE(eventually([&] { return awaitFuture(q->snapshot()).inFlight == 3; }));
    q->stopSending();
    for (int i = 3; i < 5; ++i)
        ASSERT_TRUE(awaitFuture(q->enqueue(payload(i))));
    // After stopSending() even an explicit flush must not start an upload, nor may the reply still
    // to come trigger the next batch.
    q->flush();
    waitIdle(q);
    // The batch that was out is acknowledged and removed; the later events
    // stay queued (and in the file) with no upload started for them.
    const auto after = awaitFuture(q->snapshot());
    EXPECT_EQ(after.inFlight, 0);
    ASSERT_EQ(after.events.size(), 2);
    EXPECT_EQ(after.events.first().eventId, payload(3).eventId);
    QMutexLocker l(&service.lock);
    EXPECT_EQ(service.received, (QStringList{payload(0).eventId, payload(1).eventId, payload(2).eventId}));
    // A single request shows that the remaining two events were never tried, not merely refused.
    EXPECT_EQ(service.server.requests().size(), 1);
}
