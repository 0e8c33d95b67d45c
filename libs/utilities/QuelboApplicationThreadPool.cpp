#include "QuelboApplicationThreadPool.h"

#include <QThread>
#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace {

// The living instance; set and cleared by the instance itself.
std::atomic<const QuelboApplicationThreadPool *> installed{nullptr};

int maximumThreads(QuelboApplicationThreadPool::Feature feature)
{
    using Feature = QuelboApplicationThreadPool::Feature;
    const int cores = std::max(2, QThread::idealThreadCount());
    switch (feature) {
    case Feature::tools:
        // Tool runs mostly wait on processes, so many may wait at once.
        return 32;
    case Feature::versionControl:
    case Feature::assistant:
        // These wait on the Helper or a provider more than they compute.
        return 8;
    case Feature::documents:
    case Feature::search:
    case Feature::project:
    case Feature::feedback:
        return cores;
    }
    return cores;
}

} // namespace

QuelboApplicationThreadPool::QuelboApplicationThreadPool()
{
    for (std::size_t k = 0; k < featureCount; ++k) {
        pools_[k] = std::make_unique<QThreadPool>();
        pools_[k]->setMaxThreadCount(maximumThreads(Feature(k)));
        pools_[k]->setExpiryTimeout(30000);
    }
    const QuelboApplicationThreadPool *expected = nullptr;
    const bool first = installed.compare_exchange_strong(expected, this);
    Q_ASSERT_X(first, "QuelboApplicationThreadPool", "a program makes one application thread pool");
    Q_UNUSED(first);
}

QuelboApplicationThreadPool::~QuelboApplicationThreadPool()
{
    const QuelboApplicationThreadPool *mine = this;
    installed.compare_exchange_strong(mine, nullptr);
    // Each pool's destruction runs what is queued and waits for it: a
    // queued task dropped unrun would leave its future unfinished. The
    // tools pool goes last, as other work may still queue a tool run.
    for (std::size_t k = featureCount; k-- > 0;)
        pools_[k].reset();
}

QThreadPool &QuelboApplicationThreadPool::pool(Feature feature) const
{
    return *pools_[std::size_t(feature)];
}

QThreadPool *QuelboApplicationThreadPool::current(Feature feature)
{
    const QuelboApplicationThreadPool *instance = installed.load();
    Q_ASSERT_X(instance, "QuelboApplicationThreadPool::current", "the program made no application thread pool");
    return &instance->pool(feature);
}

bool QuelboApplicationThreadPool::waitForCurrentWork(int msecs)
{
    const QuelboApplicationThreadPool *instance = installed.load();
    if (!instance)
        return true; // no pools, so no work on them
    bool ended = true;
    // Other work may still queue a tool run, so the tools pool goes last.
    for (std::size_t k = featureCount; k-- > 0;)
        ended = instance->pools_[k]->waitForDone(msecs) && ended;
    return ended;
}
