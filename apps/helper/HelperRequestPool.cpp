/*
 * Runs submitted tasks on detached threads that are started on demand and end after 30 seconds
 * without work. submit() queues a task and adds a thread when the idle ones cannot cover the
 * queue; work() is the loop of each thread. Queue and counters live in a State owned jointly by
 * pool and threads, so threads can outlast the pool, and they change only under its lock.
 */
#include "apps/helper/HelperRequestPool.h"

#include "libs/utilities/QuelboGuardedThread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>

struct HelperRequestPool::State {
    std::mutex lock;
    std::condition_variable work;
    std::deque<std::function<void()>> queue;
    int maximumThreads = 0;
    int maximumQueued = 0;
    HelperRequestPool::ThreadStarter startThread;
    int threads = 0;
    int idle = 0;
    bool stopping = false;
};

namespace {

// A thread that found nothing to do for this long ends.
constexpr std::chrono::seconds idleLifetime{30};

void work(std::shared_ptr<HelperRequestPool::State> state)
{
    // Named, so that a look at the process (top -H, a debugger) tells the
    // request threads from the rest.
    ::pthread_setname_np(::pthread_self(), HelperRequestPool::threadName);
    std::unique_lock guard(state->lock);
    for (;;) {
        ++state->idle;
        const bool woken = state->work.wait_for(guard, idleLifetime, [&] { return state->stopping || !state->queue.empty(); });
        --state->idle;
        // The wait gives false only when time ran out with the queue still empty. When stopping,
        // queued tasks are still run before the thread ends.
        if (!woken || (state->stopping && state->queue.empty())) {
            --state->threads;
            return;
        }
        std::function<void()> task = std::move(state->queue.front());
        state->queue.pop_front();
        guard.unlock();
        task();
        task = nullptr; // whatever it holds goes before the lock is taken again
        guard.lock();
    }
}

} // namespace

bool HelperRequestPool::startDetachedThread(std::function<void()> body)
{
    return QuelboGuardedThread::startDetached(std::move(body));
}

HelperRequestPool::HelperRequestPool(int maximumThreads, int maximumQueued, ThreadStarter startThread)
    : state_(std::make_shared<State>())
{
    state_->startThread = std::move(startThread);
    state_->maximumThreads = std::max(1, maximumThreads);
    state_->maximumQueued = std::max(1, maximumQueued);
}

HelperRequestPool::~HelperRequestPool()
{
    // The threads hold the state themselves and finish what they run.
    std::lock_guard guard(state_->lock);
    state_->stopping = true;
    state_->work.notify_all();
}

bool HelperRequestPool::submit(std::function<void()> task)
{
    std::lock_guard guard(state_->lock);
    // The limit counts waiting tasks, not those already running.
    if (state_->stopping || int(state_->queue.size()) >= state_->maximumQueued)
        return false;
    state_->queue.push_back(std::move(task));
    // The queue already includes the new task: one idle thread and one task need no new thread,
    // one idle and two tasks do.
    if (state_->idle < int(state_->queue.size()) && state_->threads < state_->maximumThreads) {
        // The new thread blocks on the lock held here, so it is counted before it runs. A starter
        // must therefore not run the body inline.
        if (state_->startThread([state = state_] { work(state); })) {
            ++state_->threads;
        } else if (state_->threads == 0) {
            // With no thread to run it, the task just added is taken back; otherwise it waits for
            // an existing thread.
            state_->queue.pop_back();
            return false;
        }
    }
    state_->work.notify_one();
    return true;
}

int HelperRequestPool::threadCount() const
{
    std::lock_guard guard(state_->lock);
    return state_->threads;
}
