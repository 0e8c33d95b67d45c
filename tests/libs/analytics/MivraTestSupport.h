#pragma once

#include "libs/analytics/MivraAdapters.h"
#include "libs/analytics/MivraLog.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QThread>
#include <QStringList>

// In-memory preferences.
class MemoryMivraStore : public MivraKeyValueStore {
public:
    // A missing key gives nullopt, which keeps "never set" distinct from a stored false.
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

    // Mutable so that the const readers can lock it too. Tests touching the maps directly bypass
    // this lock.
    mutable QMutex lock;
    QMap<QString, bool> bools;
    QMap<QString, QString> strings;
};

// Sends to the loopback server whatever https root the library was given.
class LoopbackTransport : public MivraTransport {
public:
    // The port is read once, so the server must already have it when the transport is made.
    explicit LoopbackTransport(const TestHttpServer &server) : port_(server.port()) {}
    MivraResult<MivraHTTPResponse> send(const MivraHTTPRequest &request) override
    {
        // The request is const, so a copy is redirected. Scheme, host and port change, while path,
        // query and the other request fields stay as the library built them.
        MivraHTTPRequest r = request;
        r.url.setScheme(QStringLiteral("http"));
        r.url.setHost(QStringLiteral("127.0.0.1"));
        r.url.setPort(port_);
        return NetworkMivraTransport().send(r);
    }

private:
    quint16 port_;
};

// Runs retries at once but remembers the delays asked for.
class RecordingScheduler : public MivraRetryScheduler {
public:
    void schedule(double after, std::function<void()> work) override
    {
        {
            QMutexLocker l(&lock);
            delays.append(after);
        }
        // The lock is released before work runs, because work may call schedule() again and QMutex
        // is not recursive.
        if (runImmediately)
            work();
        else {
            QMutexLocker l(&lock);
            pending.append(std::move(work));
        }
    }
    void runPending()
    {
        // Swapping the list out lets the work run unlocked. Anything it schedules lands in the
        // emptied pending list and waits for the next call.
        QList<std::function<void()>> works;
        {
            QMutexLocker l(&lock);
            works.swap(pending);
        }
        for (auto &w : works)
            w();
    }
    // Returns the recorded delays and empties the list, so each call reports just those since the
    // last one.
    QList<double> takeDelays() { QMutexLocker l(&lock); return std::exchange(delays, {}); }
    // While false, work is held until runPending(). It is read without the lock, so set it before
    // other threads schedule.
    bool runImmediately = false;
    QMutex lock;
    QList<double> delays;
    QList<std::function<void()>> pending;
};

class FixedClock : public MivraClock {
public:
    QDateTime now() const override { QMutexLocker l(&lock); return current; }
    double uptime() const override { QMutexLocker l(&lock); return up; }
    // Wall time and uptime move together: advance(1.5) adds 1500 ms to current and takes up from
    // 1000 to 1001.5.
    void advance(double seconds) { QMutexLocker l(&lock); current = current.addMSecs(qint64(seconds * 1000)); up += seconds; }
    mutable QMutex lock;
    QDateTime current = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 789), Qt::UTC);
    double up = 1000;
};

class RecordingLogger : public MALog {
public:
    void debug(const QString &m) override { add(QStringLiteral("debug: ") + m); }
    void info(const QString &m) override { add(QStringLiteral("info: ") + m); }
    void error(const QString &m) override { add(QStringLiteral("error: ") + m); }
    QStringList lines() const { QMutexLocker l(&lock); return lines_; }

private:
    void add(const QString &m) { QMutexLocker l(&lock); lines_.append(m); }
    mutable QMutex lock;
    QStringList lines_;
};

// Waits for a condition met by other threads; the guard only ends a hung test.
template <typename Condition>
bool eventually(Condition condition)
{
    QDeadlineTimer guard(60000);
    // The condition is tested before the deadline, so one that already holds returns true without
    // waiting.
    while (!condition()) {
        if (guard.hasExpired())
            return false;
        // Handles events queued for this thread, since the condition may depend on them. The short
        // sleep then keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}
