#include "StandInHelper.h"
#include "support/LogCapture.h"

#include "apps/helper/HelperRequestPool.h"
#include "apps/helper/HelperServerFailureLog.h"
#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A raw connection to the Helper, speaking the framing by hand.
struct RawConnection {
    explicit RawConnection(const QString &socketPath)
    {
        auto connected = QuelboHelperSocket::connectTo(socketPath);
        fd = connected ? *connected : -1;
    }
    ~RawConnection()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool send(const QString &id, const QString &path, const QJsonObject &body)
    {
        // Status is asked with GET, as the application asks it; the rest take POST.
        const QString method = path == QLatin1String("/v1/status") ? QStringLiteral("GET") : QStringLiteral("POST");
        QuelboHelperRequestEnvelope request{id, method, path, QJsonDocument(body).toJson(QJsonDocument::Compact), {}};
        return QuelboHelperSocket::writeAll(fd, QuelboHelperFrame::encode(request.toJson()));
    }
    std::optional<QuelboHelperReplyEnvelope> reply()
    {
        QuelboHelperFrameReader reader(fd, QuelboHelperFrame::maximumReplyPayloadSize);
        auto next = reader.next();
        if (next.status != QuelboHelperFrameReader::Status::frame || !next.object)
            return std::nullopt;
        auto envelope = QuelboHelperReplyEnvelope::fromJson(*next.object);
        return envelope ? std::optional(*envelope) : std::nullopt;
    }
    // True when the Helper closed this connection.
    bool closedByPeer(int timeoutMs = 10000)
    {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) <= 0)
            return false;
        char byte;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
    }
    int fd = -1;
};

// The Helper's request threads, told from its other threads (connections,
// terminals, interpreter probes that come and go) by their name.
int requestThreadCount(qint64 pid)
{
    int count = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile name(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == HelperRequestPool::threadName)
            ++count;
    }
    return count;
}

int threadCount(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    // utime and stime are fields 14 and 15; the split starts at field 3.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

class HelperServerLimitsTest : public ::testing::Test {
protected:
    bool startWith(const QString &limits, std::function<void()> inChild = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!limits.isEmpty())
            environment.insert(QStringLiteral("QUELBO_HELPER_LIMITS"), limits);
        helper.process().setProcessEnvironment(environment);
        if (inChild)
            helper.process().setChildProcessModifier(inChild);
        return helper.start();
    }
    // A terminal whose reads wait their whole time: nothing more is printed.
    QString quietTerminal()
    {
        auto session = helper.client().terminals().start(QUrl::fromLocalFile(helper.home.path()), std::nullopt, 80, 24, false);
        return session ? session->id : QString();
    }
    static QJsonObject slowRead(const QString &session, int waitMs, qsizetype padding = 0)
    {
        return {{QStringLiteral("sessionID"), session},
                {QStringLiteral("cursor"), 1e12},
                {QStringLiteral("waitMilliseconds"), waitMs},
                {QStringLiteral("padding"), QString(padding, QLatin1Char('x'))}};
    }

    StandInHelper helper;
};

TEST_F(HelperServerLimitsTest, ExhaustedDescriptorsNeitherSpinNorStopTheService)
{
    ASSERT_TRUE(startWith({}, [] {
        const rlimit few{40, 40};
        ::setrlimit(RLIMIT_NOFILE, &few);
    }));
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 80; ++i)
        idle.push_back(std::make_unique<RawConnection>(helper.socketPath()));
    // Once the Helper has met the limit, measure what it spends while idle.
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(helper.pid());
    ASSERT_TRUE(waitUntil([&] {
        return QDir(descriptors).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size() >= 40;
    }));
    const double before = cpuSeconds(helper.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double spent = cpuSeconds(helper.pid()) - before;
    EXPECT_LT(spent, 0.5) << "the accept loop spun";
    idle.clear();
    EXPECT_TRUE(waitUntil([&] { return helper.client().status().has_value(); }));
}

TEST_F(HelperServerLimitsTest, AtTheCapTheLongestIdleConnectionMakesRoomAndBusyOnesStay)
{
    // Four places: the application's client holds one, three raw connections the rest.
    ASSERT_TRUE(startWith(QStringLiteral("connections=4")));
    ASSERT_TRUE(helper.client().status().has_value());
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(helper.socketPath()));
        // Served, so counted, before the next one comes.
        ASSERT_TRUE(held.back()->send(QStringLiteral("s"), QStringLiteral("/v1/status"), {}));
        ASSERT_TRUE(held.back()->reply().has_value());
    }
    // The first raw one is busy with a run; of the idle ones, the second has
    // waited longest once the others have been heard from again.
    const QJsonObject run{{QStringLiteral("projectPath"), helper.home.path()},
                          {QStringLiteral("code"), QStringLiteral("import time\ntime.sleep(1.5)\nprint('slept')\n")}};
    ASSERT_TRUE(held[0]->send(QStringLiteral("slow"), QStringLiteral("/v1/python/run"), run));
    ASSERT_TRUE(helper.client().status().has_value());
    ASSERT_TRUE(held[2]->send(QStringLiteral("s"), QStringLiteral("/v1/status"), {}));
    ASSERT_TRUE(held[2]->reply().has_value());

    RawConnection extra(helper.socketPath());
    ASSERT_TRUE(extra.send(QStringLiteral("extra"), QStringLiteral("/v1/status"), {}));
    const auto reply = extra.reply();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(held[1]->closedByPeer(1000)) << "the longest idle connection made room";
    EXPECT_FALSE(held[2]->closedByPeer(200));
    EXPECT_FALSE(extra.closedByPeer(200)) << "the newcomer keeps its place";
    const auto slow = held[0]->reply();
    ASSERT_TRUE(slow.has_value());
    EXPECT_EQ(slow->id, QStringLiteral("slow")) << "a busy connection is never the one to go";
    EXPECT_TRUE(QJsonDocument::fromJson(slow->body).object().value(QStringLiteral("stdout")).toString().contains(QStringLiteral("slept")));
}

// However many clients connect and stay silent, the application is answered
// and takes the Helper for what it is.
TEST_F(HelperServerLimitsTest, AThousandSilentConnectionsLeaveStatusAnswered)
{
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t wanted = std::min<rlim_t>(files.rlim_max, 4096);
    files.rlim_cur = std::max(files.rlim_cur, wanted);
    ::setrlimit(RLIMIT_NOFILE, &files);
    const int count = int(std::min<rlim_t>(1000, files.rlim_cur - 200));
    ASSERT_TRUE(startWith({}));
    const LogCapture log;
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < count; ++i) {
        silent.push_back(std::make_unique<RawConnection>(helper.socketPath()));
        ASSERT_GE(silent.back()->fd, 0) << "connection " << i;
    }
    for (int round = 0; round < 3; ++round) {
        const auto status = helper.client().status();
        ASSERT_TRUE(status.has_value()) << "round " << round;
        RawConnection newcomer(helper.socketPath());
        ASSERT_TRUE(newcomer.send(QStringLiteral("status"), QStringLiteral("/v1/status"), {}));
        const auto reply = newcomer.reply();
        ASSERT_TRUE(reply.has_value()) << "round " << round;
        EXPECT_EQ(reply->status, 200);
    }
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("Refused the program"))) << line.toStdString();
}

TEST_F(HelperServerLimitsTest, IdleConnectionsNeitherLockOutStatusNorStayForEver)
{
    // Five places: the application's client holds one, four raw connections the rest.
    ASSERT_TRUE(startWith(QStringLiteral("connections=5,idle=2")));
    const QString session = quietTerminal();
    ASSERT_FALSE(session.isEmpty());
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(helper.socketPath()));
        ASSERT_TRUE(held.back()->send(QStringLiteral("s"), QStringLiteral("/v1/status"), {}));
        ASSERT_TRUE(held.back()->reply().has_value());
    }
    // Every place taken by a silent client: a new client still learns the Helper is there.
    {
        RawConnection newcomer(helper.socketPath());
        ASSERT_TRUE(newcomer.send(QStringLiteral("status"), QStringLiteral("/v1/status"), {}));
        const auto reply = newcomer.reply();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->id, QStringLiteral("status"));
        EXPECT_EQ(reply->status, 200);
    }
    // A request that waits longer than the idle time keeps its connection.
    ASSERT_TRUE(held[3]->send(QStringLiteral("slow"), QStringLiteral("/v1/terminal/read"), slowRead(session, 3000)));
    // The silent ones are closed once idle (or made room for the newcomer);
    // the busy one is answered.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(held[i]->closedByPeer(4000)) << "connection " << i;
    const auto slow = held[3]->reply();
    ASSERT_TRUE(slow.has_value());
    EXPECT_EQ(slow->id, QStringLiteral("slow"));
    // With the places freed, a new client is served in full again.
    RawConnection later(helper.socketPath());
    ASSERT_TRUE(later.send(QStringLiteral("after"), QStringLiteral("/v1/status"), {}));
    ASSERT_TRUE(later.reply().has_value());
    ASSERT_TRUE(later.send(QStringLiteral("again"), QStringLiteral("/v1/status"), {}));
    EXPECT_EQ(later.reply()->id, QStringLiteral("again"));
}

// The Helper closing the application's idle connection is not the Helper
// going away: nobody is told it left, and the next request is answered.
TEST_F(HelperServerLimitsTest, AnIdleConnectionClosedByTheHelperIsNotTheHelperLeaving)
{
    ASSERT_TRUE(startWith(QStringLiteral("idle=1")));
    std::atomic<int> departures{0};
    const auto observer = helper.client().transport().addConnectionObserver([&](bool connected) {
        if (!connected)
            ++departures;
    });
    ASSERT_TRUE(helper.client().status().has_value());
    const quint64 made = helper.client().transport().connectionCount();
    EXPECT_TRUE(waitUntil([&] { return !helper.client().transport().hasActiveConnection(); }));
    EXPECT_EQ(departures.load(), 0);
    EXPECT_TRUE(helper.client().status().has_value());
    EXPECT_EQ(helper.client().transport().connectionCount(), made + 1) << "the next request connects again";
    // A Helper that ends while connected is still reported at once.
    helper.process().kill();
    helper.process().waitForFinished();
    EXPECT_TRUE(waitUntil([&] { return departures.load() == 1; }));
    helper.client().transport().removeConnectionObserver(observer);
}

TEST_F(HelperServerLimitsTest, ConnectionChurnKeepsTheThreadsBoundedAndStatusAnswered)
{
    // Each closed connection's client (this process, alive) is watched for a
    // while to see whether it ended; that watch must not cost a thread each.
    ASSERT_TRUE(startWith(QStringLiteral("connections=16,workers=4")));
    int most = 0;
    for (int i = 1; i <= 3000; ++i) {
        {
            RawConnection once(helper.socketPath());
            ASSERT_GE(once.fd, 0) << "connection " << i;
        }
        if (i % 100 == 0) {
            most = std::max(most, threadCount(helper.pid()));
            RawConnection probe(helper.socketPath());
            ASSERT_TRUE(probe.send(QStringLiteral("status"), QStringLiteral("/v1/status"), {}));
            const auto reply = probe.reply();
            ASSERT_TRUE(reply.has_value()) << "after " << i << " connections";
            EXPECT_EQ(reply->status, 200);
        }
    }
    std::printf("most Helper threads during the churn: %d\n", most);
    // Connections, the status places beyond them, the request threads and the
    // Helper's lasting ones, with room for threads on their way out; one
    // thread per recent connection is thousands.
    EXPECT_LE(most, 64);
}

TEST_F(HelperServerLimitsTest, RunsThatFindNoThreadAreRefusedAsBusyAndTheHelperLivesOn)
{
    // Few threads to be had, as under a low process limit. Every running
    // program holds one thread of the Helper's, reading its output.
    ASSERT_TRUE(startWith(QStringLiteral("workers=4,threads=9")));
    RawConnection connection(helper.socketPath());
    const QString gate = QDir(helper.home.path()).filePath(QStringLiteral("gate"));
    const auto runOf = [&](const QString &code) {
        return QJsonObject{{QStringLiteral("projectPath"), helper.home.path()}, {QStringLiteral("code"), code}};
    };
    const QJsonObject held = runOf(QStringLiteral("import os, time\n"
                                                  "while not os.path.exists(%1):\n"
                                                  "    time.sleep(0.01)\n")
                                       .arg(QStringLiteral("'%1'").arg(gate)));
    const QJsonObject quick = runOf(QStringLiteral("print('ran')\n"));
    const QString busyText = QStringLiteral("Quelbo Helper is busy. Try again in a moment.");
    // Started one at a time, each held program keeps its reading thread after
    // its reply, while the one request thread is free again: the threads run
    // out on a reading thread, never on the request pool's growth, however
    // fast or slow the machine is.
    std::optional<QuelboHelperReplyEnvelope> refusal;
    for (int i = 0; i < 64 && !refusal; ++i) {
        ASSERT_TRUE(connection.send(QStringLiteral("held %1").arg(i), QStringLiteral("/v1/python/run/start"), held));
        auto reply = connection.reply();
        ASSERT_TRUE(reply.has_value()) << "the Helper stopped answering after " << i << " held runs";
        if (reply->status != 200)
            refusal = reply;
    }
    ASSERT_TRUE(refusal.has_value()) << "the limit was never met";
    EXPECT_EQ(refusal->status, 503);
    EXPECT_EQ(QJsonDocument::fromJson(refusal->body).object().value(QStringLiteral("stderr")).toString(), busyText);
    // At the limit, a burst of runs is answered in full: each is refused as busy or runs.
    const int count = 50;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(connection.send(QString::number(i), QStringLiteral("/v1/python/run"), quick));
    for (int answered = 0; answered < count; ++answered) {
        const auto reply = connection.reply();
        ASSERT_TRUE(reply.has_value()) << "the Helper stopped answering after " << answered << " replies";
        const QJsonObject body = QJsonDocument::fromJson(reply->body).object();
        if (reply->status == 503)
            EXPECT_EQ(body.value(QStringLiteral("stderr")).toString(), busyText);
        else
            EXPECT_EQ(reply->status, 200) << reply->body.toStdString();
    }
    EXPECT_EQ(helper.process().state(), QProcess::Running);
    // The threads come back as the held programs end: later runs are served in full.
    QFile(gate).open(QIODevice::WriteOnly);
    EXPECT_TRUE(waitUntil([&] {
        RawConnection later(helper.socketPath());
        if (!later.send(QStringLiteral("again"), QStringLiteral("/v1/python/run"), quick))
            return false;
        const auto reply = later.reply();
        return reply && reply->status == 200
               && QJsonDocument::fromJson(reply->body).object().value(QStringLiteral("stdout")).toString() == QStringLiteral("ran\n");
    }));
}

TEST_F(HelperServerLimitsTest, ManyPipelinedWaitingRequestsAreServedByABoundedPool)
{
    ASSERT_TRUE(startWith(QStringLiteral("workers=8")));
    const QString session = quietTerminal();
    ASSERT_FALSE(session.isEmpty());
    RawConnection connection(helper.socketPath());
    const int count = 200;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(connection.send(QString::number(i), QStringLiteral("/v1/terminal/read"), slowRead(session, 200)));
    // Watch the Helper's request threads while every request waits its time.
    std::atomic<bool> reading{true};
    std::atomic<int> most{0};
    std::thread watcher([&] {
        while (reading) {
            most = std::max(most.load(), requestThreadCount(helper.pid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    int answered = 0;
    while (answered < count && connection.reply())
        ++answered;
    reading = false;
    watcher.join();
    EXPECT_EQ(answered, count);
    // The pool grew with the load (so the count sees its threads), but no further.
    EXPECT_GT(most.load(), 1);
    EXPECT_LE(most.load(), 8) << "one thread per request";
    EXPECT_TRUE(helper.client().status().has_value());
}

TEST_F(HelperServerLimitsTest, RequestBytesBeyondABudgetWaitUnreadUntilEarlierOnesFinish)
{
    // One request of 700 KiB fits; two do not fit one connection, nor two connections together.
    ASSERT_TRUE(startWith(QStringLiteral("connection=1048576,total=1258291")));
    const QString session = quietTerminal();
    ASSERT_FALSE(session.isEmpty());
    const qsizetype padding = 700 * 1024;
    const QJsonObject padded{{QStringLiteral("padding"), QString(padding, QLatin1Char('x'))}};

    for (bool sameConnection : {true, false}) {
        SCOPED_TRACE(sameConnection ? "one connection" : "two connections");
        RawConnection first(helper.socketPath());
        RawConnection second(helper.socketPath());
        RawConnection &later = sameConnection ? first : second;
        QElapsedTimer sinceSlow;
        sinceSlow.start();
        ASSERT_TRUE(first.send(QStringLiteral("slow"), QStringLiteral("/v1/terminal/read"), slowRead(session, 1500, padding)));
        // A small request behind it on the same connection shows the big one was read.
        ASSERT_TRUE(first.send(QStringLiteral("probe"), QStringLiteral("/v1/status"), {}));
        ASSERT_EQ(first.reply()->id, QStringLiteral("probe"));
        ASSERT_TRUE(later.send(QStringLiteral("fast"), QStringLiteral("/v1/status"), padded));
        auto fast = later.reply();
        ASSERT_TRUE(fast.has_value());
        if (sameConnection) {
            // The slow one's reply came first: the fast one was read only after it.
            EXPECT_EQ(fast->id, QStringLiteral("slow"));
            fast = later.reply();
            ASSERT_TRUE(fast.has_value());
        }
        EXPECT_EQ(fast->id, QStringLiteral("fast"));
        EXPECT_GE(sinceSlow.elapsed(), 1000);
        if (!sameConnection) {
            EXPECT_EQ(first.reply()->id, QStringLiteral("slow"));
        }
    }
}

TEST_F(HelperServerLimitsTest, AFrameAboveTheRequestCapClosesTheConnectionUnread)
{
    ASSERT_TRUE(helper.start());
    RawConnection connection(helper.socketPath());
    const quint32 size = QuelboHelperFrame::maximumRequestPayloadSize + 1;
    ASSERT_TRUE(QuelboHelperSocket::writeAll(
        connection.fd, QByteArray(1, char(size >> 24)) + char(size >> 16) + char(size >> 8) + char(size)));
    EXPECT_TRUE(connection.closedByPeer());
    EXPECT_TRUE(helper.client().status().has_value());
}

TEST(HelperRequestPool, RunsEveryTaskWithFewThreadsRefusesBeyondItsQueueAndOutlivesItsOwner)
{
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    std::atomic<int> started{0};
    std::atomic<int> done{0};
    auto pool = std::make_unique<HelperRequestPool>(2, 4);
    auto blocker = [&] {
        ++started;
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return release; });
        ++done;
    };
    ASSERT_TRUE(pool->submit(blocker));
    ASSERT_TRUE(pool->submit(blocker));
    ASSERT_TRUE(waitUntil([&] { return started.load() == 2; }));
    // Both threads busy: four wait in the queue, the next is refused.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pool->submit(blocker));
    EXPECT_FALSE(pool->submit(blocker));
    EXPECT_EQ(pool->threadCount(), 2);

    // Its owner goes (as the server does at shutdown); what was taken still runs.
    pool.reset();
    {
        std::lock_guard guard(lock);
        release = true;
    }
    changed.notify_all();
    EXPECT_TRUE(waitUntil([&] { return done.load() == 6; }));
}

TEST(HelperRequestPool, AThreadThatCannotBeStartedNeverEndsTheProcess)
{
    // Threads run short after the first one (a low process limit).
    std::atomic<int> allowed{1};
    auto starter = [&](std::function<void()> body) {
        if (allowed-- <= 0)
            return false;
        return HelperRequestPool::startDetachedThread(std::move(body));
    };
    std::atomic<int> done{0};
    HelperRequestPool pool(8, 100, starter);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(pool.submit([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++done;
        }));
    // The one thread there is works through them all.
    EXPECT_TRUE(waitUntil([&] { return done.load() == 20; }));
    EXPECT_EQ(pool.threadCount(), 1);

    // No thread at all: the task is refused, not lost in a queue nobody serves.
    HelperRequestPool starved(8, 100, [](std::function<void()>) { return false; });
    EXPECT_FALSE(starved.submit([] {}));
}

} // namespace

// A flood of bad connections writes one line and, when the Helper stops,
// how many more there were; nothing per connection.
TEST_F(HelperServerLimitsTest, AFloodOfCorruptConnectionsIsLoggedOnceAndCounted)
{
    ASSERT_TRUE(helper.start());
    const qint64 pid = helper.pid();
    constexpr int flood = 200;
    const quint32 size = QuelboHelperFrame::maximumRequestPayloadSize + 1;
    for (int i = 0; i < flood; ++i) {
        RawConnection connection(helper.socketPath());
        ASSERT_TRUE(QuelboHelperSocket::writeAll(
            connection.fd, QByteArray(1, char(size >> 24)) + char(size >> 16) + char(size >> 8) + char(size)));
        ASSERT_TRUE(connection.closedByPeer());
    }
    EXPECT_TRUE(helper.client().status().has_value());
    const QString line = QStringLiteral("a client sent a corrupt stream or a frame of %1 bytes; closing it").arg(size);
    EXPECT_EQ(helper.logText().count(line), 1) << qPrintable(helper.logText().right(2000));
    helper.stop();
    EXPECT_TRUE(helper.logText(pid).contains(line + QStringLiteral(" (%1 times since this was last logged)").arg(flood - 1)))
        << qPrintable(helper.logText(pid).right(2000));
}

TEST(HelperServerFailureLog, EachKindIsWrittenOnceAndThenCountedPerInterval)
{
    using namespace std::chrono;
    steady_clock::time_point now{};
    QStringList written;
    {
        HelperServerFailureLog log([&](const QString &line) { written << line; }, seconds(60), [&] { return now; });
        const struct {
            int atSecond;
            const char *kind;
            const char *text;
            const char *writes;  // empty: nothing written
        } steps[] = {
            {0, "full", "64 open", "64 open"},
            {1, "full", "64 open", ""},
            {2, "refused", "uid 7", "uid 7"},  // another kind has its own first line
            {30, "full", "64 open", ""},
            {61, "full", "64 open", "64 open (3 times since this was last logged)"},
            {62, "full", "64 open", ""},
            {63, "refused", "uid 8", "uid 8 (1 time since this was last logged)"},
            {64, "refused", "uid 9", ""},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.atSecond);
            now = steady_clock::time_point{} + seconds(step.atSecond);
            const qsizetype before = written.size();
            log.failure(QString::fromLatin1(step.kind), QString::fromLatin1(step.text));
            if (*step.writes) {
                ASSERT_EQ(written.size(), before + 1);
                EXPECT_EQ(written.last(), QString::fromLatin1(step.writes));
            } else {
                EXPECT_EQ(written.size(), before) << qPrintable(written.last());
            }
        }
        written.clear();
    }
    // Going, it says what it counted and had not said.
    written.sort();
    EXPECT_EQ(written, QStringList({"64 open (1 time since this was last logged)", "uid 9 (1 time since this was last logged)"}));
}
