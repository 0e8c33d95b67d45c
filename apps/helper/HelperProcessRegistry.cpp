/*
 * Lets a stop that names a request identifier, or the end of a client, reach the child processes
 * running on its behalf. attach files a process under both keys and detach takes it out after its
 * run, while stop also leaves a mark in stopRequested_ that attach and isStopRequested look up
 * until forget or the sweep removes it. One mutex guards the three maps. They hold processes
 * weakly, so an entry here does not keep a process alive.
 */
#include "apps/helper/HelperProcessRegistry.h"

#include "libs/utilities/QuelboChildProcess.h"

#include <vector>

HelperProcessRegistry &HelperProcessRegistry::shared()
{
    static HelperProcessRegistry registry;
    return registry;
}

// The caller must hold lock_, since this does not take it. A stop asked 31 seconds ago is dropped
// when no process lives under its identifier, but is kept for as long as one does.
void HelperProcessRegistry::expireQueued()
{
    const auto now = std::chrono::steady_clock::now();
    for (auto it = stopRequested_.begin(); it != stopRequested_.end();) {
        bool active = false;
        auto range = running_.equal_range(it->first);
        for (auto r = range.first; r != range.second; ++r)
            active = active || !r->second.expired();
        if (!active && now - it->second > queuedStopLifetime)
            it = stopRequested_.erase(it);
        else
            ++it;
    }
}

bool HelperProcessRegistry::attach(const QString &requestID, const std::shared_ptr<QuelboChildProcess> &process)
{
    const HelperClientProcess::Id client = HelperClientProcess::current();
    bool stopNow = HelperClientProcess::hasEnded(client);
    {
        std::lock_guard guard(lock_);
        // A process attached with client 0 gets no entry in owned_, so stopOwnedBy cannot reach
        // it.
        if (client != 0) {
            std::erase_if(owned_, [](const auto &entry) { return entry.second.expired(); });
            owned_.emplace(client, process);
        }
        if (!requestID.isEmpty()) {
            expireQueued();
            running_.emplace(requestID, process);
            stopNow = stopNow || stopRequested_.contains(requestID);
        }
    }
    // Runs after lock_ is released: the mutex is not recursive, so a stop that led back into the
    // registry would deadlock.
    if (stopNow)
        process->stop();
    return !stopNow;
}

void HelperProcessRegistry::detach(const QString &requestID, const std::shared_ptr<QuelboChildProcess> &process)
{
    std::lock_guard guard(lock_);
    std::erase_if(owned_, [&](const auto &entry) {
        const auto owned = entry.second.lock();
        return !owned || owned == process;
    });
    // Several processes may share an identifier, so the entry is matched by pointer. An empty
    // identifier was never added and finds nothing.
    auto range = running_.equal_range(requestID);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.lock() == process) {
            running_.erase(it);
            break;
        }
    }
}

bool HelperProcessRegistry::isStopRequested(const QString &requestID)
{
    std::lock_guard guard(lock_);
    return !requestID.isEmpty() && stopRequested_.contains(requestID);
}

void HelperProcessRegistry::forget(const QString &requestID)
{
    std::lock_guard guard(lock_);
    // While the mark stands, a new process under the same identifier is stopped as soon as it is
    // attached.
    stopRequested_.erase(requestID);
}

HelperProcessRegistry::StopResult HelperProcessRegistry::stop(const QString &requestID)
{
    std::vector<std::shared_ptr<QuelboChildProcess>> targets;
    {
        std::lock_guard guard(lock_);
        expireQueued();
        // Marked even when a process is running, so a request made of several runs does not go on
        // to its next one.
        stopRequested_[requestID] = std::chrono::steady_clock::now();
        auto range = running_.equal_range(requestID);
        for (auto it = range.first; it != range.second; ++it) {
            if (auto process = it->second.lock(); process && !process->isFinished())
                targets.push_back(process);
        }
    }
    for (auto &process : targets)
        process->stop();
    return {!targets.empty(), targets.empty()};
}

void HelperProcessRegistry::stopAll()
{
    std::vector<std::shared_ptr<QuelboChildProcess>> targets;
    {
        std::lock_guard guard(lock_);
        for (auto &entry : running_)
            if (auto process = entry.second.lock())
                targets.push_back(process);
    }
    for (auto &process : targets)
        process->stop();
}

void HelperProcessRegistry::stopOwnedBy(HelperClientProcess::Id client)
{
    std::vector<std::shared_ptr<QuelboChildProcess>> targets;
    {
        std::lock_guard guard(lock_);
        auto range = owned_.equal_range(client);
        for (auto it = range.first; it != range.second; ++it)
            if (auto process = it->second.lock())
                targets.push_back(process);
        // The entries in running_ stay until detach removes them.
        owned_.erase(client);
    }
    for (auto &process : targets)
        process->stop();
}

qint64 HelperProcessRegistry::queuedCancellationCount()
{
    std::lock_guard guard(lock_);
    expireQueued();
    qint64 count = 0;
    for (auto &entry : stopRequested_) {
        bool active = false;
        auto range = running_.equal_range(entry.first);
        for (auto r = range.first; r != range.second; ++r)
            active = active || !r->second.expired();
        count += active ? 0 : 1;
    }
    return count;
}
