#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

// Continuations on futures. Qt 6.4's QFuture::then() attaches its
// continuation without guarding against the future finishing on another
// thread at that moment: the continuation then runs twice (the second time
// on a moved-out promise, which crashes) or never. QFutureWatcher's
// notifications have no such race, so continuations go through one here.
//
// Like then(): the function gets the future's result (nothing for a void
// future) and the returned future carries what it returns. A cancelled
// future, or one whose context is destroyed first, skips the function and
// gives a cancelled future.
namespace QuelboFuture {

namespace detail {

// The thread that runs continuations given no context: its own, with an
// event loop, so a continuation never runs inside whoever finished the
// future.
QObject *continuationHost();

template <typename T, typename Function>
using WhenFinishedResult = std::invoke_result_t<Function, const QFuture<T> &>;

template <typename T, typename R, typename Function>
void complete(QPromise<R> &promise, Function &function, const QFuture<T> &finished)
{
    if constexpr (std::is_void_v<R>)
        function(finished);
    else
        promise.addResult(function(finished));
    promise.finish();
}

template <typename T, typename R, typename Function>
void watch(const QFuture<T> &future, QObject *context, std::shared_ptr<QPromise<R>> promise, Function function)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, promise, function = std::move(function)]() mutable {
                         watcher->deleteLater();
                         complete(*promise, function, watcher->future());
                     });
    watcher->setFuture(future);
}

} // namespace detail

// Runs function(future) on context's thread once future has finished,
// cancelled or not; at once when it has finished and this is that thread.
template <typename T, typename Function>
auto whenFinished(const QFuture<T> &future, QObject *context, Function function)
{
    using R = detail::WhenFinishedResult<T, Function>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> result = promise->future();
    promise->start();
    if (context->thread() == QThread::currentThread()) {
        // A future that has already finished continues at once, as then() does.
        if (future.isFinished())
            detail::complete(*promise, function, future);
        else
            detail::watch(future, context, std::move(promise), std::move(function));
    } else {
        // The watcher must be made on its context's thread.
        QMetaObject::invokeMethod(
            context,
            [future, context, promise, function = std::move(function)]() mutable {
                detail::watch(future, context, std::move(promise), std::move(function));
            },
            Qt::QueuedConnection);
    }
    return result;
}

// The same on the continuation thread.
template <typename T, typename Function>
auto whenFinished(const QFuture<T> &future, Function function)
{
    return whenFinished(future, detail::continuationHost(), std::move(function));
}

// Runs function(result) on context's thread once future has finished with
// a result; a cancelled future skips it and gives a cancelled future.
template <typename T, typename Function>
auto then(const QFuture<T> &future, QObject *context, Function function)
{
    using Argument = std::conditional_t<std::is_void_v<T>, std::tuple<>, std::tuple<T>>;
    using R = decltype(std::apply(function, std::declval<Argument>()));
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> result = promise->future();
    promise->start();
    whenFinished(future, context, [promise, function = std::move(function)](const QFuture<T> &finished) mutable {
        const bool hasResult = [&] {
            if constexpr (std::is_void_v<T>)
                return !finished.isCanceled();
            else
                return finished.resultCount() > 0;
        }();
        if (!hasResult) {
            promise->future().cancel();
        } else if constexpr (std::is_void_v<T>) {
            if constexpr (std::is_void_v<R>)
                function();
            else
                promise->addResult(function());
        } else {
            if constexpr (std::is_void_v<R>)
                function(finished.result());
            else
                promise->addResult(function(finished.result()));
        }
        promise->finish();
    });
    return result;
}

// A started future and the call that fulfils it with its one result. The
// call may be copied into continuations and made from any thread, once.
template <typename T>
struct Promised {
    QFuture<T> future;
    std::function<void(T)> fulfil;
};

template <typename T>
Promised<T> promised()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return {promise->future(), [promise](T value) {
                promise->addResult(std::move(value));
                promise->finish();
            }};
}

// The same on the continuation thread, for short steps that need no
// particular thread.
template <typename T, typename Function>
auto then(const QFuture<T> &future, Function function)
{
    return then(future, detail::continuationHost(), std::move(function));
}

} // namespace QuelboFuture
