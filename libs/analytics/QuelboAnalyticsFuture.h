#pragma once

#include "libs/utilities/QuelboFuture.h"

#include <QFuture>
#include <QPromise>

#include <memory>
#include <type_traits>

// Small steps the analytics library chains its asynchronous work with, on
// top of QuelboFuture's continuations.
namespace QuelboAnalyticsFuture {

template <typename T>
QFuture<std::decay_t<T>> ready(T &&value)
{
    return QtFuture::makeReadyFuture(std::forward<T>(value));
}

namespace detail {
template <typename F>
struct FutureValue;
template <typename R>
struct FutureValue<QFuture<R>> {
    using type = R;
};

// What function gives for a future of T (nothing passed for a void one).
template <typename T, typename Function>
struct Step {
    using type = std::invoke_result_t<Function, T>;
};
template <typename Function>
struct Step<void, Function> {
    using type = std::invoke_result_t<Function>;
};

template <typename T>
bool hasResult(const QFuture<T> &future)
{
    if constexpr (std::is_void_v<T>)
        return !future.isCanceled();
    else
        return future.resultCount() > 0;
}

} // namespace detail

// Hands `from`'s outcome on to `to` once it is known (on context's thread).
template <typename R>
void forwardOutcome(const QFuture<R> &from, QObject *context, std::shared_ptr<QPromise<R>> to)
{
    QuelboFuture::whenFinished(from, context, [to](const QFuture<R> &done) {
        if (!detail::hasResult(done))
            to->future().cancel();
        else if constexpr (!std::is_void_v<R>)
            to->addResult(done.result());
        to->finish();
    });
}

// Like QuelboFuture::then for a step that is itself asynchronous: function
// gets the result and returns a future, and the returned future carries that
// future's result. At once when everything has already finished on this
// thread; a cancelled step, or a context destroyed first, cancels it.
template <typename T, typename Function>
auto chain(const QFuture<T> &future, QObject *context, Function function)
{
    using R = typename detail::FutureValue<typename detail::Step<T, Function>::type>::type;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> result = promise->future();
    promise->start();
    QuelboFuture::whenFinished(future, context, [promise, context, function = std::move(function)](const QFuture<T> &done) mutable {
        if (!detail::hasResult(done)) {
            promise->future().cancel();
            promise->finish();
            return;
        }
        if constexpr (std::is_void_v<T>)
            forwardOutcome(function(), context, promise);
        else
            forwardOutcome(function(done.result()), context, promise);
    });
    return result;
}

} // namespace QuelboAnalyticsFuture
