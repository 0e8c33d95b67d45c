#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using Feature = QuelboApplicationThreadPool::Feature;

// Holds every task given to it until opened.
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        opened_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    int waiting()
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    int waiting_ = 0;
};

} // namespace

// Every thread of the tool runs' pool is taken by work that waits; opening a
// document still gets a thread at once, and the waiting work finishes after.
TEST(ApplicationThreadPool, OneFeaturesLongWorkNeverHoldsUpAnothers)
{
    QThreadPool *tools = QuelboApplicationThreadPool::current(Feature::tools);
    QThreadPool *documents = QuelboApplicationThreadPool::current(Feature::documents);
    ASSERT_NE(tools, documents);
    EXPECT_EQ(QuelboApplicationThreadPool::current(), tools);

    Gate gate;
    const int busy = tools->maxThreadCount();
    QList<QFuture<void>> held;
    for (int k = 0; k < busy; ++k)
        held.append(QtConcurrent::run(tools, [&gate] { gate.wait(); }));
    // The gate opens whatever happens: held work must not outlive the test.
    const bool allHeld = QTest::qWaitFor([&] { return gate.waiting() == busy; }, 10000);
    QFuture<int> read = QtConcurrent::run(documents, [] { return 42; });
    const bool readWhileHeld = QTest::qWaitFor([&] { return read.isFinished(); }, 10000);
    gate.open();
    EXPECT_TRUE(allHeld);
    EXPECT_TRUE(readWhileHeld);
    for (QFuture<void> &future : held)
        future.waitForFinished();
    ASSERT_TRUE(read.isFinished());
    EXPECT_EQ(read.result(), 42);
}
