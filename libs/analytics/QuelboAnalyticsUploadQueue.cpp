/*
 * Keeps analytics events in memory and in a stored copy, and uploads them in batches, oldest
 * first, one batch at a time. An event passes from enqueue through append and persist to
 * sendNextBatch, and handleReply then removes the batch, splits it or schedules a retry. The
 * events in flight are always meant to be the front of events_, in the order of inFlightIDs_. Work
 * posted to the state_ worker keeps this state on one thread; restore, setEnabled and adoptUser do
 * not post themselves, so nothing may run on the queue beside them. generation_ marks replies and
 * timers that a reset has outdated.
 */
#include "QuelboAnalyticsUploadQueue.h"

#include "libs/utilities/QuelboJson.h"
#include "QuelboAnalyticsLogging.h"
#include "QuelboAnalyticsFuture.h"
#include "QuelboSerialWorker.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cmath>

// The object must be owned by a shared_ptr: weak_from_this, on which the posted work relies,
// yields nothing otherwise.
std::shared_ptr<QuelboAnalyticsUploadQueue> QuelboAnalyticsUploadQueue::make(Settings settings)
{
    return std::shared_ptr<QuelboAnalyticsUploadQueue>(new QuelboAnalyticsUploadQueue(std::move(settings)));
}

// The later members read settings_, not the moved-from parameter, so settings_ must stay declared
// before them. Nothing is loaded here; that is left to restore.
QuelboAnalyticsUploadQueue::QuelboAnalyticsUploadQueue(Settings settings)
    : settings_(std::move(settings))
    , state_(std::make_unique<QuelboSerialWorker>(QStringLiteral("mivralite.events")))
    , enabled_(settings_.enabled)
    , acceptedUserID_(settings_.acceptedUserID)
{
}

QuelboAnalyticsUploadQueue::~QuelboAnalyticsUploadQueue() = default;

namespace {
// A payload inside a queue entry; payloads are checked when they are queued.
struct PayloadFormat {
    bool read(const QJsonValue &v, QuelboAnalyticsEventPayload &out, QString &) const
    {
        if (!v.isObject())
            return false;
        auto payload = QuelboAnalyticsEventPayload::fromJson(v.toObject());
        if (payload)
            out = *payload;
        return payload.has_value();
    }
    QJsonValue write(const QuelboAnalyticsEventPayload &payload) const { return payload.toJson().value_or(QJsonObject()); }
};

// One field list serves both writing in persist and reading in restore, so the two cannot drift
// apart. A renamed field would make restore reject files already stored.
const auto queuedEventFields = [](auto &m, auto &e) {
    m.required("attempts", e.attempts);
    m.required("payload", e.payload, PayloadFormat{});
    m.required("queued_at", e.queuedAt, QuelboJson::referenceDate);
};
} // namespace

// Saves the whole queue each time, not a difference. Most callers ignore a failure and carry on
// from memory; append and restore act on it.
QuelboAnalyticsResult<void> QuelboAnalyticsUploadQueue::persist()
{
    QJsonArray array;
    for (const auto &e : events_) {
        // Checked here because PayloadFormat::write turns a payload that cannot be encoded into an
        // empty object, which would otherwise be stored without notice.
        if (auto payload = e.payload.toJson(); !payload)
            return std::unexpected(payload.error());
        array.append(QuelboJson::write(e, queuedEventFields));
    }
    const QByteArray bytes = QuelboJson::encodeEscapingSolidus(QJsonObject{{QStringLiteral("events"), array}, {QStringLiteral("version"), 1}});
    return settings_.storage->save(bytes);
}

// Loads the stored queue, trims it and writes the result back; it sends nothing itself. Anything
// unreadable clears the whole queue, in memory and in storage, so a damaged file cannot fail again
// at the next start.
void QuelboAnalyticsUploadQueue::restore()
{
    auto recoveryFailure = [this] {
        analyticsLogError(QStringLiteral("Queue recovery failed; local queue cleared"));
        events_.clear();
        (void)settings_.storage->remove();
    };
    auto loaded = settings_.storage->load();
    if (!loaded)
        return recoveryFailure();
    // No file is the normal first start, not a failure.
    if (!*loaded)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(**loaded);
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    const QJsonValue list = root.value(QStringLiteral("events"));
    if (!doc.isObject() || !version.isDouble() || !list.isArray() || version.toDouble() != 1)
        return recoveryFailure();
    QList<QueuedEvent> decoded;
    for (const auto &value : list.toArray()) {
        auto entry = QuelboJson::read<QueuedEvent>(QuelboJson::withRecordKeys(value.toObject()), queuedEventFields);
        // One bad entry rejects the whole file; the entries are gathered in decoded first, so
        // events_ never holds half a list.
        if (!value.isObject() || !entry)
            return recoveryFailure();
        decoded.append(*entry);
    }
    // Keeps the newest entries: with three too many, the first three go.
    if (decoded.size() > maximumPending)
        decoded = decoded.mid(decoded.size() - maximumPending);
    events_ = decoded;
    if (acceptedUserID_)
        events_.removeIf([this](const QueuedEvent &e) { return e.payload.userId != *acceptedUserID_; });
    analyticsLogDebug(QStringLiteral("Queue restored; count=%1").arg(events_.size()));
    // Failures counted in an earlier run do not use up this run's retries.
    for (auto &e : events_)
        e.attempts = 0;
    pruneExpired();
    if (enabled_) {
        if (!persist())
            recoveryFailure();
    } else {
        // While disabled nothing may remain stored, so both copies go.
        events_.clear();
        if (!settings_.storage->remove())
            recoveryFailure();
    }
}

// Size and encoding are checked on the calling thread, so a bad event fails at once through a
// ready future. The rest runs on the state queue; if this object is gone by then, the future
// reports success although nothing was stored.
QFuture<QuelboAnalyticsResult<void>> QuelboAnalyticsUploadQueue::enqueue(const QuelboAnalyticsEventPayload &payload)
{
    // Measured as a batch of one, wrapper included, because that is the smallest form in which the
    // event can be sent.
    auto single = QuelboAnalyticsEventBatch{{payload}}.encoded();
    if (!single)
        return QuelboAnalyticsFuture::ready(QuelboAnalyticsResult<void>(std::unexpected(single.error())));
    if (single->size() > maximumBatchBytes)
        return QuelboAnalyticsFuture::ready(QuelboAnalyticsResult<void>(
            std::unexpected(QuelboAnalyticsError::invalidField(QStringLiteral("A single encoded event exceeds 64 KiB")))));
    std::weak_ptr<QuelboAnalyticsUploadQueue> weak = weak_from_this();
    return state_->run([weak, payload]() -> QuelboAnalyticsResult<void> {
        auto self = weak.lock();
        if (!self)
            return {};
        return self->append(payload);
    });
}

QuelboAnalyticsResult<void> QuelboAnalyticsUploadQueue::append(const QuelboAnalyticsEventPayload &payload)
{
    // An event arriving while disabled is discarded and reported as success.
    if (!enabled_)
        return {};
    if (acceptedUserID_ && payload.userId != *acceptedUserID_)
        return std::unexpected(QuelboAnalyticsError::staleIdentity());
    // Kept for undoing everything below, the pruning and the dropped event included, if saving
    // fails.
    const QList<QueuedEvent> before = events_;
    pruneExpired();
    if (events_.size() >= maximumPending) {
        // With every event in flight there is none that may be dropped, so the new one is
        // discarded and success is returned.
        if (inFlightIDs_.size() >= events_.size())
            return {};
        // The events in flight occupy the front, so this index is the oldest one still waiting:
        // with 10 in flight, index 10.
        events_.removeAt(inFlightIDs_.size());
        analyticsLogInfo(QStringLiteral("Queue full: oldest pending event dropped"));
    }
    events_.append({payload, settings_.clock->now(), 0});
    if (!persist()) {
        events_ = before;
        analyticsLogError(QStringLiteral("Event persistence failed"));
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    }
    // The name of a custom event is kept out of the log; only standard names appear there.
    const QString label = QuelboAnalyticsEventName::isStandard(payload.eventName) ? payload.eventName
                                                                         : QStringLiteral("custom_event");
    analyticsLogDebug(QStringLiteral("Event queued: %1; pending=%2").arg(label).arg(events_.size()));
    if (events_.size() >= autoFlushThreshold)
        sendNextBatch();
    return {};
}

// Unlike sendSoon, this lifts a suspension and gives each event a fresh set of retries. A retry
// already scheduled still holds, so sending then waits for its timer.
void QuelboAnalyticsUploadQueue::flush()
{
    std::weak_ptr<QuelboAnalyticsUploadQueue> weak = weak_from_this();
    state_->async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        analyticsLogDebug(QStringLiteral("Flush requested; pending=%1").arg(self->events_.size()));
        self->automaticRetriesSuspended_ = false;
        for (auto &e : self->events_)
            e.attempts = 0;
        (void)self->persist();
        self->sendNextBatch();
    });
}

void QuelboAnalyticsUploadQueue::sendSoon()
{
    std::weak_ptr<QuelboAnalyticsUploadQueue> weak = weak_from_this();
    state_->async([weak] {
        if (auto self = weak.lock())
            self->sendNextBatch();
    });
}

void QuelboAnalyticsUploadQueue::pruneExpired()
{
    const QDateTime cutoff = settings_.clock->now().addMSecs(-qint64(expirySeconds * 1000));
    events_.removeIf([this, &cutoff](const QueuedEvent &e) {
        // Events in flight stay however old they are: removeSentEvents expects to find them at the
        // front when the reply comes.
        return e.queuedAt < cutoff && !inFlightIDs_.contains(e.payload.eventId);
    });
}

// Finds the longest run from the front that fits both the count and the byte limit, encoding again
// after each event to get the exact size. If the third event exceeds the limit, the first two are
// returned. No value means that not even the first event can be sent.
std::optional<QPair<QList<QuelboAnalyticsEventPayload>, QByteArray>> QuelboAnalyticsUploadQueue::makeBatch() const
{
    const int limit = std::min({int(events_.size()), currentBatchLimit_, maximumBatch});
    std::optional<QPair<QList<QuelboAnalyticsEventPayload>, QByteArray>> best;
    QuelboAnalyticsEventBatch batch;
    for (int n = 1; n <= limit; ++n) {
        batch.events.append(events_[n - 1].payload);
        auto bytes = batch.encoded();
        if (!bytes || bytes->size() > maximumBatchBytes)
            return best;
        best = qMakePair(batch.events, *bytes);
    }
    return best;
}

void QuelboAnalyticsUploadQueue::stopSending()
{
    // The flag is read on the state queue just before each upload starts.
    stopped_ = true;
}

// Starts at most one upload and can be called at any time on the state queue, since the conditions
// below turn away calls that come too early. After a reply, handleReply or the retry timer calls
// it again, which is how the queue empties.
void QuelboAnalyticsUploadQueue::sendNextBatch()
{
    if (stopped_)
        return;
    for (;;) {
        if (!enabled_ || !inFlightIDs_.isEmpty() || retryScheduled_ || automaticRetriesSuspended_ || events_.isEmpty())
            return notifyIdleIfNeeded();
        pruneExpired();
        if (events_.isEmpty()) {
            (void)persist();
            return notifyIdleIfNeeded();
        }
        auto batch = makeBatch();
        // The first event cannot be encoded or does not fit alone. It is dropped, or it would
        // block all those behind it.
        if (!batch) {
            events_.removeFirst();
            (void)persist();
            continue;
        }
        QStringList ids;
        for (const auto &p : batch->first)
            ids.append(p.eventId);
        // Set before the request goes out, so that a further call finds a batch in flight and
        // starts no second one.
        inFlightIDs_ = ids;
        const int generation = generation_;
        const QuelboAnalyticsHttpRequest request = serviceRequest(settings_.endpoint, QStringLiteral("v1/events"),
                                                             settings_.apiKey, batch->second, 30);
        analyticsLogDebug(QStringLiteral("Sending event batch; count=%1").arg(ids.size()));
        // The exchange lives on this queue's thread, whose event loop
        // carries it; the reply is handled here too.
        std::weak_ptr<QuelboAnalyticsUploadQueue> weak = weak_from_this();
        QuelboFuture::then(settings_.transport->send(request), state_->context(),
                           [weak, ids, generation](const QuelboAnalyticsHttpResult &response) {
            auto self = weak.lock();
            if (!self)
                return;
            Outcome outcome;
            if (response)
                outcome.response = *response;
            self->handleReply(outcome, ids, generation);
        });
        return;
    }
}

void QuelboAnalyticsUploadQueue::handleReply(const Outcome &outcome, const QStringList &batchIDs, int generation)
{
    // A reply counts only for the batch now in flight. After a reset the generation differs, and
    // acting on the old reply could remove events queued since.
    if (generation != generation_ || batchIDs != inFlightIDs_)
        return;
    const int n = int(batchIDs.size());
    if (!outcome.response) {
        analyticsLogError(QStringLiteral("Event batch transport failed"));
        return scheduleRetry();
    }
    const int status = outcome.response->statusCode;
    if (status == 413) {
        analyticsLogInfo(QStringLiteral("Event batch too large; count=%1").arg(n));
        return splitOversizedBatch(n);
    }
    bool acknowledged = false;
    if (status == 200) {
        const auto reply = QuelboJson::parseObject(outcome.response->body);
        const auto accepted = reply ? QuelboJson::integer<qint64>(QuelboJson::withRecordKeys(*reply).value(QStringLiteral("accepted")))
                                    : std::nullopt;
        // The service must confirm the full number: if 20 were sent and it accepted 19, or the
        // body cannot be read, the whole batch is sent again.
        acknowledged = accepted == qint64(n);
    }
    if (acknowledged) {
        analyticsLogInfo(QStringLiteral("Event batch accepted; count=%1").arg(n));
        removeSentEvents();
        // A full-size batch is tried again once a smaller one has gone through.
        currentBatchLimit_ = maximumBatch;
        (void)persist();
        return sendNextBatch();
    }
    // These answers may change on another try: a success without confirmation, too many requests,
    // or a server error. Other statuses, such as 400 or an unfollowed redirect, drop the batch so
    // that it cannot hold up the queue.
    if ((status >= 200 && status <= 299) || status == 429 || (status >= 500 && status <= 599)) {
        analyticsLogError(QStringLiteral("Event batch not acknowledged; HTTP=%1").arg(status));
        return scheduleRetry();
    }
    analyticsLogError(QStringLiteral("Event batch rejected; HTTP=%1, dropped=%2").arg(status).arg(n));
    removeSentEvents();
    (void)persist();
    sendNextBatch();
}

void QuelboAnalyticsUploadQueue::removeSentEvents()
{
    const int k = int(inFlightIDs_.size());
    // Compares the front of the queue with the batch before removing by position, so a mismatch
    // never deletes an event that was not sent. In that case automatic sending stops until flush
    // or a reset.
    bool same = events_.size() >= k;
    for (int i = 0; same && i < k; ++i)
        same = events_[i].payload.eventId == inFlightIDs_[i];
    if (same)
        events_.remove(0, k);
    else
        automaticRetriesSuspended_ = true;
    inFlightIDs_.clear();
}

void QuelboAnalyticsUploadQueue::splitOversizedBatch(int count)
{
    inFlightIDs_.clear();
    // A single event cannot be split further, so it is dropped.
    if (count == 1) {
        if (!events_.isEmpty())
            events_.removeFirst();
    } else {
        // The next batch is half the refused one: 20, then 10, 5, 2 and 1 if the service keeps
        // refusing. The limit holds until a batch is acknowledged.
        currentBatchLimit_ = std::max(1, count / 2);
    }
    (void)persist();
    sendNextBatch();
}

// Puts the batch back among the waiting events, counts the failure on each of them and waits
// longer after each one. The highest count decides, so events that joined later do not shorten the
// wait.
void QuelboAnalyticsUploadQueue::scheduleRetry()
{
    const QStringList ids = inFlightIDs_;
    inFlightIDs_.clear();
    int failures = 0;
    for (auto &e : events_) {
        if (ids.contains(e.payload.eventId)) {
            ++e.attempts;
            failures = std::max(failures, e.attempts);
        }
    }
    (void)persist();
    // The fifth failure ends the automatic attempts. The events stay queued, and flush starts them
    // again.
    if (failures > 4) {
        analyticsLogError(QStringLiteral("Event retries exhausted; pending events retained"));
        automaticRetriesSuspended_ = true;
        return notifyIdleIfNeeded();
    }
    // Blocks sendNextBatch until the timer fires, so new events do not cut the wait short.
    retryScheduled_ = true;
    // Failures 1 to 4 wait 2, 4, 8 and 16 seconds, each with a random extra of less than half a
    // second that spreads out clients which failed together.
    const double delay = std::min(std::pow(2.0, failures), 32.0) + QRandomGenerator::system()->bounded(0.5);
    analyticsLogDebug(QStringLiteral("Event retry scheduled; failures=%1, delay_ms=%2")
                             .arg(failures)
                             .arg(qint64(delay * 1000)));
    std::weak_ptr<QuelboAnalyticsUploadQueue> weak = weak_from_this();
    const int generation = generation_;
    settings_.scheduler->schedule(delay, [weak, generation] {
        if (auto self = weak.lock())
            self->retryFired(generation);
    });
}

// Runs on the scheduler's thread, so it only posts to the state queue. The generation is compared
// there: an outdated timer must not clear retryScheduled_, which may by then belong to a newer
// retry.
void QuelboAnalyticsUploadQueue::retryFired(int generation)
{
    std::weak_ptr<QuelboAnalyticsUploadQueue> weak = weak_from_this();
    state_->async([weak, generation] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation)
            return;
        self->retryScheduled_ = false;
        self->sendNextBatch();
    });
}

// Idle means that no batch is out and no retry is waiting. Events may still be queued, for example
// while retries are suspended.
void QuelboAnalyticsUploadQueue::notifyIdleIfNeeded()
{
    if (!inFlightIDs_.isEmpty() || retryScheduled_)
        return;
    // The list is emptied before the calls, so each callback runs once.
    const auto observers = std::exchange(idleObservers_, {});
    for (const auto &callback : observers)
        callback();
}

// Setting the current value again changes nothing. Disabling discards all queued events; enabling
// neither loads nor sends anything.
QuelboAnalyticsResult<void> QuelboAnalyticsUploadQueue::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return {};
    ++generation_;
    enabled_ = enabled;
    if (enabled)
        return {};
    return dropEverything();
}

// Callers raise generation_ first, which is what makes it valid to clear the in-flight and retry
// marks while a reply or timer is still out. Memory is emptied before the file, so nothing old is
// sent even if removing the file fails.
QuelboAnalyticsResult<void> QuelboAnalyticsUploadQueue::dropEverything()
{
    // A reply still out belongs to an older generation and is ignored.
    events_.clear();
    inFlightIDs_.clear();
    retryScheduled_ = false;
    automaticRetriesSuspended_ = false;
    if (auto removed = settings_.storage->remove(); !removed)
        return removed;
    notifyIdleIfNeeded();
    return {};
}

// Discards all queued events, even when the same user is given again. From then on append refuses
// events of any other user.
QuelboAnalyticsResult<void> QuelboAnalyticsUploadQueue::adoptUser(const QString &userID)
{
    ++generation_;
    acceptedUserID_ = userID;
    return dropEverything();
}

// The callback runs on the state queue, at once if it is already idle there, so slow work in it
// delays sending. It is not called if this object is gone first.
void QuelboAnalyticsUploadQueue::whenIdle(std::function<void()> callback)
{
    std::weak_ptr<QuelboAnalyticsUploadQueue> weak = weak_from_this();
    state_->async([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        if (!self)
            return;
        self->idleObservers_.append(callback);
        self->notifyIdleIfNeeded();
    });
}

// Taken in one step on the state queue, so the values belong together; events and attempts match
// by index.
QFuture<QuelboAnalyticsUploadQueue::Snapshot> QuelboAnalyticsUploadQueue::snapshot()
{
    std::weak_ptr<QuelboAnalyticsUploadQueue> weak = weak_from_this();
    return state_->run([weak] {
        Snapshot s;
        auto self = weak.lock();
        if (!self)
            return s;
        for (const auto &e : self->events_) {
            s.events.append(e.payload);
            s.attempts.append(e.attempts);
        }
        s.inFlight = int(self->inFlightIDs_.size());
        s.retryScheduled = self->retryScheduled_;
        s.suspended = self->automaticRetriesSuspended_;
        s.batchLimit = self->currentBatchLimit_;
        s.enabled = self->enabled_;
        return s;
    });
}
