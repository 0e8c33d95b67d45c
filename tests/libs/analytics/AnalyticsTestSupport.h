#pragma once

#include "libs/analytics/QuelboAnalyticsTransport.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/analytics/QuelboAnalyticsIdentity.h"
#include "libs/analytics/QuelboAnalytics.h"
#include "support/AwaitFuture.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>
#include <QStringList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// In-memory preferences.
class MemoryAnalyticsStore : public QuelboAnalyticsKeyValueStore {
public:
    std::optional<bool> boolValue(const QString &key) const override
    {
        QMutexLocker l(&lock);
        return bools.contains(key) ? std::optional<bool>(bools.value(key)) : std::nullopt;
    }
    void setBool(bool v, const QString &key) override { QMutexLocker l(&lock); bools.insert(key, v); }
    std::optional<QString> stringValue(const QString &key) const override
    {
        QMutexLocker l(&lock);
        return strings.contains(key) ? std::optional<QString>(strings.value(key)) : std::nullopt;
    }
    void setString(const QString &v, const QString &key) override { QMutexLocker l(&lock); strings.insert(key, v); }

    mutable QMutex lock;
    QMap<QString, bool> bools;
    QMap<QString, QString> strings;
};

// Sends to the loopback server whatever https root the library was given.
class LoopbackTransport : public QuelboAnalyticsTransport {
public:
    explicit LoopbackTransport(const TestHttpServer &server) : port_(server.port()) {}
    QFuture<QuelboAnalyticsHttpResult> send(const QuelboAnalyticsHttpRequest &request) override
    {
        QuelboAnalyticsHttpRequest r = request;
        r.url.setScheme(QStringLiteral("http"));
        r.url.setHost(QStringLiteral("127.0.0.1"));
        r.url.setPort(port_);
        return NetworkAnalyticsTransport().send(r);
    }

private:
    quint16 port_;
};

// Runs retries at once but remembers the delays asked for.
class RecordingScheduler : public QuelboAnalyticsRetryScheduler {
public:
    void schedule(double after, std::function<void()> work) override
    {
        {
            QMutexLocker l(&lock);
            delays.append(after);
        }
        if (runImmediately)
            work();
        else {
            QMutexLocker l(&lock);
            pending.append(std::move(work));
        }
    }
    void runPending()
    {
        QList<std::function<void()>> works;
        {
            QMutexLocker l(&lock);
            works.swap(pending);
        }
        for (auto &w : works)
            w();
    }
    QList<double> takeDelays() { QMutexLocker l(&lock); return std::exchange(delays, {}); }
    bool runImmediately = false;
    QMutex lock;
    QList<double> delays;
    QList<std::function<void()>> pending;
};

class FixedClock : public QuelboAnalyticsClock {
public:
    QDateTime now() const override { QMutexLocker l(&lock); return current; }
    double uptime() const override { QMutexLocker l(&lock); return up; }
    void advance(double seconds) { QMutexLocker l(&lock); current = current.addMSecs(qint64(seconds * 1000)); up += seconds; }
    mutable QMutex lock;
    QDateTime current = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 789), Qt::UTC);
    double up = 1000;
};

// The analytics library's lines while the recorder lives, as "debug: …",
// "info: …" and "error: …" without the "[MivraLite] " prefix. They are caught
// on their way to the process's message handler, and go on to it.
class RecordingLogger {
public:
    RecordingLogger()
    {
        static const QtMessageHandler next = qInstallMessageHandler(&RecordingLogger::handle);
        nextHandler() = next;
        QMutexLocker l(&registry());
        live().append(this);
    }
    ~RecordingLogger()
    {
        QMutexLocker l(&registry());
        live().removeAll(this);
    }
    RecordingLogger(const RecordingLogger &) = delete;
    RecordingLogger &operator=(const RecordingLogger &) = delete;
    QStringList lines() const { QMutexLocker l(&registry()); return lines_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && qstrcmp(context.category, "quelbo.analytics") == 0) {
            const char *level = type == QtDebugMsg ? "debug: " : type == QtInfoMsg ? "info: " : "error: ";
            QString line = message;
            line.remove(0, line.startsWith(QLatin1String("[MivraLite] ")) ? 12 : 0);
            QMutexLocker l(&registry());
            for (RecordingLogger *recorder : live())
                recorder->lines_.append(QLatin1String(level) + line);
        }
        nextHandler()(type, context, message);
    }
    static QMutex &registry() { static QMutex lock; return lock; }
    static QList<RecordingLogger *> &live() { static QList<RecordingLogger *> recorders; return recorders; }
    static QtMessageHandler &nextHandler() { static QtMessageHandler next = nullptr; return next; }
    QStringList lines_;
};

// Waits for a condition met by other threads; the guard only ends a hung test.
template <typename Condition>
bool eventually(Condition condition)
{
    QDeadlineTimer guard(60000);
    while (!condition()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// The analytics service on the loopback interface, and facades configured
// against it with test clocks and preferences in memory. Events are
// acknowledged whole.
struct LoopbackAnalytics {
    LoopbackAnalytics()
    {
        server.listen();
        server.route("POST", "/v1/events", [](const TestHttpServer::Request &r) {
            const auto n = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("events")).toArray().size();
            return TestHttpServer::Response{200, {}, QStringLiteral(R"({"accepted":%1})").arg(n).toUtf8()};
        });
    }
    // Feedback still being prepared on the shared pool finishes before the
    // service goes. The main thread keeps serving its queue meanwhile: a
    // worker's last reference may take a facade apart.
    ~LoopbackAnalytics()
    {
        while (!QuelboApplicationThreadPool::waitForCurrentWork(20))
            QCoreApplication::processEvents();
    }
    std::unique_ptr<QuelboAnalytics> make(std::shared_ptr<QuelboAnalyticsIdentityVault> vault = std::make_shared<DisabledAnalyticsIdentityVault>())
    {
        QuelboAnalytics::Collaborators c = QuelboAnalytics::systemCollaborators();
        c.clock = clock;
        c.transport = std::make_shared<LoopbackTransport>(server);
        c.scheduler = scheduler;
        c.keyValueStore = store;
        c.identityVault = std::move(vault);
        c.feedbackRetryDelays = {0, 0, 0};
        c.isAppForeground = [] { return true; };
        return std::make_unique<QuelboAnalytics>(c);
    }
    QuelboAnalyticsConfiguration configuration()
    {
        QuelboAnalyticsConfiguration c;
        c.endpoint = QUrl(QStringLiteral("https://analytics.example.com"));
        c.apiKey = QStringLiteral("key-123");
        c.keychainService = QStringLiteral("com.quelbo.analytics");
        c.distributionChannel = QuelboAnalyticsDistributionChannel::developerID;
        return c;
    }

    TestHttpServer server;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    std::shared_ptr<RecordingScheduler> scheduler = std::make_shared<RecordingScheduler>();
    std::shared_ptr<MemoryAnalyticsStore> store = std::make_shared<MemoryAnalyticsStore>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

// Lets queued work run until the future is done (continuations that come
// back to the main thread need its event loop).
template <typename T>
void waitFor(const QFuture<T> &future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}
