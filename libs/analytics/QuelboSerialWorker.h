#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

class QThread;

// A serial queue: one thread with its own event loop. Work handed to it runs
// there one item at a time, in order; timers started in it fire there.
// Nothing here waits for the queue: work is handed over and its outcome
// comes back as a future.
class QuelboSerialWorker {
public:
    explicit QuelboSerialWorker(const QString &label);
    // Ends the thread after the work it is running and joins it; work still
    // queued is dropped, and the futures of `run` it leaves are cancelled.
    ~QuelboSerialWorker();
    QuelboSerialWorker(const QuelboSerialWorker &) = delete;
    QuelboSerialWorker &operator=(const QuelboSerialWorker &) = delete;

    void async(std::function<void()> work);
    void asyncAfter(double seconds, std::function<void()> work);
    // Runs the work on the queue, after what is already queued, and gives
    // its result; in place when already on the queue.
    template <typename Work>
    auto run(Work work) -> QFuture<std::invoke_result_t<Work>>;
    bool isCurrent() const;
    QObject *context() const { return context_; }

private:
    QThread *thread_;
    QObject *context_;
};

template <typename Work>
auto QuelboSerialWorker::run(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using R = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    auto task = [promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<R>)
            work();
        else
            promise->addResult(work());
        promise->finish();
    };
    if (isCurrent())
        task();
    else
        async(std::move(task));
    return future;
}
