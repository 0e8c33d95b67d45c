/*
 * Keeps a one-way cancelled flag and the handlers to run when it is set, both under one mutex.
 */
#include "apps/quelbo/helper_client/QuelboHelperCancellation.h"

#include <vector>

void QuelboHelperCancellation::cancel()
{
    std::vector<std::function<void()>> toRun;
    {
        std::lock_guard guard(lock_);
        if (cancelled_)
            return;
        // The flag is set and the handlers copied under one lock, so a handler added meanwhile is
        // either in the copy or finds the flag set in addHandler and runs there, not both.
        cancelled_ = true;
        for (auto &entry : handlers_)
            toRun.push_back(entry.second);
    }
    // Outside the lock: a handler may register or remove handlers itself.
    for (auto &handler : toRun)
        handler();
}

bool QuelboHelperCancellation::isCancelled() const
{
    std::lock_guard guard(lock_);
    return cancelled_;
}

quint64 QuelboHelperCancellation::addHandler(std::function<void()> handler)
{
    bool runNow = false;
    quint64 key = 0;
    {
        std::lock_guard guard(lock_);
        key = nextKey_++;
        handlers_.emplace(key, handler);
        runNow = cancelled_;
    }
    if (runNow)
        handler();
    return key;
}

void QuelboHelperCancellation::removeHandler(quint64 key)
{
    std::lock_guard guard(lock_);
    handlers_.erase(key);
}
