#pragma once

#include "QuelboAssistantFailure.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>

#include <functional>
#include <memory>
#include <utility>

// The promise side of one asynchronous provider operation. Cancelling its
// future (the caller's stop) stops the running transfer and finishes the
// future as cancelled; a result after that is dropped. A result ends the
// transfer too, should it still run (a reply ended by one of its lines).
template <class T>
class QuelboAssistantOperation : public std::enable_shared_from_this<QuelboAssistantOperation<T>> {
public:
    using Result = QuelboAssistantResult<T>;

    // `context` is an object on the thread that runs the operation.
    static std::shared_ptr<QuelboAssistantOperation> make(QObject *context)
    {
        auto operation = std::shared_ptr<QuelboAssistantOperation>(new QuelboAssistantOperation);
        operation->promise_.start();
        // The caller may be on another thread: the watcher lives with the
        // session, where the stop must reach the transfer.
        auto *watcher = new QFutureWatcher<Result>;
        watcher->moveToThread(context->thread());
        QObject::connect(context, &QObject::destroyed, watcher, &QObject::deleteLater);
        operation->watcher_ = watcher;
        std::weak_ptr<QuelboAssistantOperation> weak = operation;
        QObject::connect(operation->watcher_, &QFutureWatcherBase::canceled, operation->watcher_, [weak] {
            if (auto self = weak.lock())
                self->stop();
        });
        operation->watcher_->setFuture(operation->promise_.future());
        return operation;
    }

    // An operation dropped before it finished leaves its future cancelled
    // (the promise does that), never finished without a result.
    ~QuelboAssistantOperation()
    {
        if (watcher_)
            watcher_->deleteLater();
    }

    QFuture<Result> future() { return promise_.future(); }
    bool isCanceled() const { return finished_ || promise_.isCanceled(); }

    // How to end the running transfer; the operation keeps itself alive
    // while the transfer runs, through the handlers that capture it.
    void attach(std::function<void()> stopTransfer)
    {
        stopTransfer_ = std::move(stopTransfer);
        if (isCanceled())
            endTransfer();
    }

    void finish(Result result)
    {
        if (finished_)
            return;
        finished_ = true;
        if (!promise_.isCanceled())
            promise_.addResult(std::move(result));
        promise_.finish();
        if (watcher_)
            watcher_->deleteLater();
        endTransfer();
    }
    void fail(QuelboAssistantFailure failure) { finish(Result(std::unexpected(std::move(failure)))); }

private:
    QuelboAssistantOperation() = default;

    void endTransfer()
    {
        if (auto stop = std::exchange(stopTransfer_, {}))
            stop();
    }

    void stop()
    {
        endTransfer();
        if (!finished_) {
            finished_ = true;
            promise_.finish();
        }
    }

    QPromise<Result> promise_;
    QPointer<QFutureWatcher<Result>> watcher_;
    std::function<void()> stopTransfer_;
    bool finished_ = false;
};
