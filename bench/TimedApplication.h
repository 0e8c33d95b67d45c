#pragma once

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <ctime>

// The application with a timer around each event it delivers from the event
// loop: the slowest, and what received it, show what held the window.
struct TimedApplication : QApplication {
    using QApplication::QApplication;
    int depth = 0;
    qint64 slowestNs = 0;
    double slowestProcessorMs = 0;
    QByteArray slowestReceiver;
    // The main thread's processor time: far below the wall time when it
    // waited for a processor (a loaded machine) rather than worked.
    static double processorMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    bool notify(QObject *receiver, QEvent *event) override
    {
        // Only the main thread's events: other threads deliver theirs here too.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const double processor = processorMs();
        ++depth;
        // Named first: a receiver may delete itself in its handler.
        const char *receiverClass = receiver->metaObject()->className();
        const int eventType = int(event->type());
        const bool result = QApplication::notify(receiver, event);
        --depth;
        if (depth == 0 && timer.nsecsElapsed() > slowestNs) {
            slowestNs = timer.nsecsElapsed();
            slowestProcessorMs = processorMs() - processor;
            slowestReceiver = QByteArray(receiverClass) + " event " + QByteArray::number(eventType);
        }
        return result;
    }
};
