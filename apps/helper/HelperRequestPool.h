#pragma once

#include <functional>
#include <memory>

// The threads that answer requests: at most a fixed number, started as the
// load needs them and ended when idle, with a bounded queue in front. A
// thread that cannot be created (a low process limit) leaves the task to the
// running ones; the process never dies of it.
class HelperRequestPool {
public:
    // Starts a detached thread running the function; false when none can be had.
    // What each request thread is called (at most 15 bytes, the system's limit).
    static constexpr const char *threadName = "helper-request";

    using ThreadStarter = std::function<bool(std::function<void()>)>;
    static bool startDetachedThread(std::function<void()> body);

    HelperRequestPool(int maximumThreads, int maximumQueued, ThreadStarter startThread = &startDetachedThread);
    ~HelperRequestPool();
    HelperRequestPool(const HelperRequestPool &) = delete;
    HelperRequestPool &operator=(const HelperRequestPool &) = delete;

    // False when the task cannot be taken: the queue is full, or no thread
    // runs and none can be started.
    bool submit(std::function<void()> task);

    int threadCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
