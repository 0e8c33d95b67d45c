#pragma once

#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QString>

#include <gtest/gtest.h>

// Spins the event loop until the future is ready; fails the test on time-out.
template <class T>
T awaitResult(QFuture<T> future, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!future.isFinished()) {
        ADD_FAILURE() << "timed out waiting for a run";
        std::abort();  // the interpreter is shared: a stuck run spoils every later test
    }
    return future.result();
}

// Spins the event loop until the condition holds or the time runs out.
template <class F>
bool spinUntil(F condition, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The interpreter starts once per process; every test of the process shares it.
QuelboEmbeddedPython &startedRuntime();
