#pragma once

#include "QuelboAnalyticsFuture.h"
#include "QuelboAnalyticsTransport.h"

#include <QObject>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

// One request to the analytics service, tried until an answer settles it or
// the delays are used up. 429 and 5xx answers are retried by the HTTP
// client's own policy (back-off on a timer, Retry-After honoured); an
// exchange that failed, or an answer the judge leaves open, is tried again
// here after the next delay, on a timer. Every attempt uses one delay,
// whichever of the two retried it. Runs on the calling thread, which must
// turn an event loop; nothing waits.
template <typename T>
struct QuelboAnalyticsDelivery {
    std::shared_ptr<QuelboAnalyticsTransport> transport;
    QuelboAnalyticsHttpRequest request;
    QList<double> delays; // seconds
    // What an answer means: the outcome, or none to try again. `last` is
    // true when no delay is left: the judge must then settle.
    std::function<QFuture<std::optional<T>>(const QuelboAnalyticsHttpResult &answer, bool last)> judge;
    std::function<void(int attempt)> attemptStarted;
    std::function<void()> retryScheduled;
    // When given (an object of the calling thread), the delivery ends with
    // it: nothing more runs and the future is cancelled.
    QObject *owner = nullptr;

    QFuture<T> start() const;
};

namespace QuelboAnalyticsDeliveryDetail {

template <typename T>
struct Run : std::enable_shared_from_this<Run<T>> {
    explicit Run(QuelboAnalyticsDelivery<T> delivery)
        : plan(std::move(delivery))
        , context(new QObject(plan.owner))
    {
        promise.start();
    }

    void attempt()
    {
        auto self = this->shared_from_this();
        QuelboAnalyticsHttpRequest request = plan.request;
        request.retryDelays = plan.delays.mid(attempts);
        request.attemptStarted = [self](int) {
            ++self->attempts;
            // A retry the HTTP client makes is announced as it goes out.
            if (self->attempts > 1 && !std::exchange(self->retryAnnounced, false) && self->plan.retryScheduled)
                self->plan.retryScheduled();
            if (self->plan.attemptStarted)
                self->plan.attemptStarted(self->attempts);
        };
        const int before = attempts;
        auto judged = QuelboAnalyticsFuture::chain(plan.transport->send(request), context,
                                                   [self, before](const QuelboAnalyticsHttpResult &answer) {
            // A transport that does not report its attempts made one.
            if (self->attempts == before)
                ++self->attempts;
            return self->plan.judge(answer, self->attempts > self->plan.delays.size());
        });
        QuelboFuture::whenFinished(judged, context, [self](const QFuture<std::optional<T>> &done) {
            if (done.resultCount() == 0) {
                self->promise.future().cancel();
                return self->end();
            }
            if (const std::optional<T> outcome = done.result()) {
                self->promise.addResult(*outcome);
                return self->end();
            }
            const double delay = self->plan.delays.value(self->attempts - 1);
            self->retryAnnounced = true;
            if (self->plan.retryScheduled)
                self->plan.retryScheduled();
            const int ms = delay > 0 && std::isfinite(delay) ? int(delay * 1000) : 0;
            QTimer::singleShot(ms, self->context, [self] { self->attempt(); });
        });
    }

    void end()
    {
        promise.finish();
        // The context holds the continuations that hold this run.
        context->deleteLater();
    }

    QuelboAnalyticsDelivery<T> plan;
    QPromise<T> promise;
    QObject *context;
    int attempts = 0;
    bool retryAnnounced = false;
};

} // namespace QuelboAnalyticsDeliveryDetail

template <typename T>
QFuture<T> QuelboAnalyticsDelivery<T>::start() const
{
    auto run = std::make_shared<QuelboAnalyticsDeliveryDetail::Run<T>>(*this);
    QFuture<T> future = run->promise.future();
    run->attempt();
    return future;
}
