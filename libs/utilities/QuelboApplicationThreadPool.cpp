#include "QuelboApplicationThreadPool.h"

#include <QThreadPool>
#include <QtGlobal>

#include <atomic>

namespace {

// The living instance's pool; set and cleared by the instance itself.
std::atomic<QThreadPool *> installed{nullptr};

} // namespace

QuelboApplicationThreadPool::QuelboApplicationThreadPool() : pool_(std::make_unique<QThreadPool>())
{
    // Tool runs mostly wait on processes, so many may wait at once; long
    // ones never starve Qt's own pool.
    pool_->setMaxThreadCount(32);
    pool_->setExpiryTimeout(30000);
    QThreadPool *expected = nullptr;
    const bool first = installed.compare_exchange_strong(expected, pool_.get());
    Q_ASSERT_X(first, "QuelboApplicationThreadPool", "a program makes one application thread pool");
    Q_UNUSED(first);
}

QuelboApplicationThreadPool::~QuelboApplicationThreadPool()
{
    QThreadPool *mine = pool_.get();
    installed.compare_exchange_strong(mine, nullptr);
    // The pool's destruction runs what is queued and waits for it: a queued
    // task dropped unrun would leave its future unfinished.
}

QThreadPool *QuelboApplicationThreadPool::current()
{
    QThreadPool *pool = installed.load();
    Q_ASSERT_X(pool, "QuelboApplicationThreadPool::current", "the program made no application thread pool");
    return pool;
}
