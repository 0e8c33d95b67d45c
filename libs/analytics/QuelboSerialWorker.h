#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QThread;

// A serial queue: one thread with its own event loop. Work handed to it runs
// there one item at a time, in order; timers started in it fire there.
class QuelboSerialWorker {
public:
    explicit QuelboSerialWorker(const QString &label);
    ~QuelboSerialWorker();
    QuelboSerialWorker(const QuelboSerialWorker &) = delete;
    QuelboSerialWorker &operator=(const QuelboSerialWorker &) = delete;

    void async(std::function<void()> work);
    void asyncAfter(double seconds, std::function<void()> work);
    // Runs the work on the queue and waits; run in place when already there.
    void sync(const std::function<void()> &work);
    bool isCurrent() const;
    QObject *context() const { return context_; }

private:
    QThread *thread_;
    QObject *context_;
};
