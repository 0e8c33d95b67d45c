#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The cancellation of a caller's task. Requests are blocking calls, so the
// caller hands this in and cancels it from another thread; an operation
// registers a handler for as long as its request is pending.
class QuelboHelperCancellation {
public:
    static std::shared_ptr<QuelboHelperCancellation> create() { return std::make_shared<QuelboHelperCancellation>(); }

    // Marks the task cancelled and runs the registered handlers once.
    void cancel();
    bool isCancelled() const;

    // Runs the handler at once when already cancelled (and still keeps it
    // registered, so removal stays symmetric). Gives a key for removeHandler.
    quint64 addHandler(std::function<void()> handler);
    void removeHandler(quint64 key);

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
    quint64 nextKey_ = 1;
    std::map<quint64, std::function<void()>> handlers_;
};

// Registers a handler for the lifetime of a scope.
class QuelboHelperCancellationScope {
public:
    QuelboHelperCancellationScope(std::shared_ptr<QuelboHelperCancellation> cancellation, std::function<void()> handler)
        : cancellation_(std::move(cancellation))
    {
        if (cancellation_)
            key_ = cancellation_->addHandler(std::move(handler));
    }
    ~QuelboHelperCancellationScope()
    {
        if (cancellation_)
            cancellation_->removeHandler(key_);
    }
    QuelboHelperCancellationScope(const QuelboHelperCancellationScope &) = delete;
    QuelboHelperCancellationScope &operator=(const QuelboHelperCancellationScope &) = delete;

private:
    std::shared_ptr<QuelboHelperCancellation> cancellation_;
    quint64 key_ = 0;
};
