#pragma once

#include "QuelboAnalyticsTransport.h"
#include "QuelboAnalyticsEventPayload.h"

#include <QFuture>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QuelboSerialWorker;

// Holds recorded events, in memory and in one file, until the analytics
// service has accepted them; uploads them in batches with back-off. Every
// field belongs to the serial state queue.
class QuelboAnalyticsUploadQueue : public std::enable_shared_from_this<QuelboAnalyticsUploadQueue> {
public:
    struct Settings {
        QUrl endpoint;
        QString apiKey;
        std::shared_ptr<QuelboAnalyticsQueueStorage> storage;
        std::shared_ptr<QuelboAnalyticsTransport> transport;
        std::shared_ptr<QuelboAnalyticsClock> clock;
        std::shared_ptr<QuelboAnalyticsRetryScheduler> scheduler;
        bool enabled = true;
        std::optional<QString> acceptedUserID;
    };

    static constexpr int maximumPending = 100;
    static constexpr int maximumBatch = 20;
    static constexpr int maximumBatchBytes = 65536;
    static constexpr int autoFlushThreshold = 10;
    static constexpr double expirySeconds = 604800;

    static std::shared_ptr<QuelboAnalyticsUploadQueue> make(Settings settings);
    ~QuelboAnalyticsUploadQueue();

    QuelboSerialWorker &state() { return *state_; }

    void restore(); // constructing thread, once
    // Size checks at once; the event is then queued on the state queue.
    QFuture<QuelboAnalyticsResult<void>> enqueue(const QuelboAnalyticsEventPayload &payload);
    void flush();
    void sendSoon();
    QuelboAnalyticsResult<void> setEnabled(bool enabled);         // on the state queue
    QuelboAnalyticsResult<void> adoptUser(const QString &userID); // on the state queue
    // Starts no further upload from now on: an upload already out still has
    // its reply handled, and what is pending stays in the file for the next
    // launch. The owner calls it before it lets go, so no upload is started
    // while the process is ending.
    void stopSending();

    // Runs `callback` on the state queue once the queue is idle (no upload in
    // flight, no retry pending); at once when it already is.
    void whenIdle(std::function<void()> callback);
    // Snapshot for tests and diagnostics, read on the state queue after the
    // work already queued there.
    struct Snapshot {
        QList<QuelboAnalyticsEventPayload> events;
        QList<int> attempts;
        int inFlight = 0;
        bool retryScheduled = false;
        bool suspended = false;
        int batchLimit = maximumBatch;
        bool enabled = false;
    };
    QFuture<Snapshot> snapshot();

private:
    // Pending and in-flight events and the file go; nothing is sent.
    QuelboAnalyticsResult<void> dropEverything();
    struct QueuedEvent {
        QuelboAnalyticsEventPayload payload;
        QDateTime queuedAt;
        int attempts = 0;
    };
    struct Outcome {
        std::optional<QuelboAnalyticsHttpResponse> response; // absent: the transport failed
    };

    explicit QuelboAnalyticsUploadQueue(Settings settings);
    QuelboAnalyticsResult<void> append(const QuelboAnalyticsEventPayload &payload);
    QuelboAnalyticsResult<void> persist();
    void sendNextBatch();
    void pruneExpired();
    std::optional<QPair<QList<QuelboAnalyticsEventPayload>, QByteArray>> makeBatch() const;
    void handleReply(const Outcome &outcome, const QStringList &batchIDs, int generation);
    void removeSentEvents();
    void splitOversizedBatch(int count);
    void scheduleRetry();
    void retryFired(int generation);
    void notifyIdleIfNeeded();

    Settings settings_;
    std::unique_ptr<QuelboSerialWorker> state_;
    QList<QueuedEvent> events_;
    QStringList inFlightIDs_;
    bool retryScheduled_ = false;
    bool automaticRetriesSuspended_ = false;
    int currentBatchLimit_ = maximumBatch;
    bool enabled_ = true;
    std::atomic<bool> stopped_ = false;
    std::optional<QString> acceptedUserID_;
    int generation_ = 0;
    QList<std::function<void()>> idleObservers_;
};
