#include "libs/utilities/QuelboFuture.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Waits on the event loop; the time-out only keeps a broken build from hanging.
template <typename T>
bool finishes(const QFuture<T> &future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 60000);
}

// Futures that finish on pool threads while their continuations are being
// attached: each continuation runs once, on the context's thread.
TEST(QuelboFutureTest, EachContinuationRunsExactlyOnceOnItsContextsThread)
{
    QObject context;
    constexpr int count = 4000;
    std::vector<int> calls(count, 0);
    std::atomic<int> offThread = 0;
    QList<QFuture<int>> results;
    for (int i = 0; i < count; ++i) {
        results.append(QuelboFuture::then(QtConcurrent::run([i] { return i; }), &context, [&](int value) {
            ++calls[size_t(value)];
            if (QThread::currentThread() != context.thread())
                ++offThread;
            return value * 2;
        }));
    }
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(finishes(results[i]));
        ASSERT_EQ(results[i].result(), i * 2);
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 1), count);
    EXPECT_EQ(offThread, 0);
}

TEST(QuelboFutureTest, WithoutContextRunsOnceOffTheCallersThread)
{
    constexpr int count = 2000;
    std::vector<std::atomic<int>> calls(count);
    std::atomic<int> onMain = 0;
    QList<QFuture<void>> results;
    for (int i = 0; i < count; ++i) {
        results.append(QuelboFuture::then(QtConcurrent::run([] {}), [&, i] {
            ++calls[size_t(i)];
            if (QThread::currentThread() == qApp->thread())
                ++onMain;
        }));
    }
    for (const auto &result : results)
        ASSERT_TRUE(finishes(result));
    for (const auto &c : calls)
        ASSERT_EQ(c.load(), 1);
    EXPECT_EQ(onMain, 0);
}

TEST(QuelboFutureTest, CancelledFutureSkipsTheStepAndIsSeenWhenFinished)
{
    QObject context;
    QPromise<int> promise;
    promise.start();
    bool ran = false;
    const QFuture<QString> chained = QuelboFuture::then(promise.future(), &context, [&](int) {
        ran = true;
        return QStringLiteral("ran");
    });
    const QFuture<bool> seen = QuelboFuture::whenFinished(promise.future(), &context,
                                                          [](const QFuture<int> &f) { return f.isCanceled(); });
    promise.future().cancel();
    promise.finish();
    ASSERT_TRUE(finishes(chained));
    ASSERT_TRUE(finishes(seen));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(chained.isCanceled());
    EXPECT_TRUE(seen.result());
}

TEST(QuelboFutureTest, DestroyedContextDropsTheStepAndCancelsTheResult)
{
    QPromise<int> promise;
    promise.start();
    bool ran = false;
    QFuture<void> chained;
    {
        QObject context;
        chained = QuelboFuture::then(promise.future(), &context, [&](int) { ran = true; });
    }
    promise.addResult(1);
    promise.finish();
    ASSERT_TRUE(finishes(chained));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(chained.isCanceled());
}

// Callers rely on a finished future continuing before they go on, as with
// then(); an unfinished one never continues inside the call.
TEST(QuelboFutureTest, FinishedFutureContinuesAtOnceOnItsOwnThread)
{
    QObject context;
    QPromise<int> done;
    done.start();
    done.addResult(3);
    done.finish();
    int seen = 0;
    const auto now = QuelboFuture::then(done.future(), &context, [&](int value) { return seen = value; });
    EXPECT_EQ(seen, 3);
    EXPECT_TRUE(now.isFinished());

    QPromise<int> pending;
    pending.start();
    const auto later = QuelboFuture::then(pending.future(), &context, [&](int value) { return seen = value; });
    pending.addResult(4);
    pending.finish();
    EXPECT_EQ(seen, 3);
    ASSERT_TRUE(finishes(later));
    EXPECT_EQ(later.result(), 4);
}

// A context on another thread gets its watcher made there.
TEST(QuelboFutureTest, ContextOnAnotherThreadRunsTheStepThere)
{
    QThread thread;
    thread.start();
    QObject context;
    context.moveToThread(&thread);
    const auto future = QuelboFuture::then(QtConcurrent::run([] { return 5; }), &context,
                                           [](int value) { return std::make_pair(value, QThread::currentThread()); });
    ASSERT_TRUE(finishes(future));
    EXPECT_EQ(future.result().first, 5);
    EXPECT_EQ(future.result().second, &thread);
    thread.quit();
    thread.wait();
}

} // namespace
