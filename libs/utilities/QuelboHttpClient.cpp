/*
 * Runs an HTTP request as a self-deleting QObject that turns the signals of a QNetworkReply into
 * one future. stream() creates the exchange and starts its first attempt; send() does the same
 * without handlers, and sendOnNetworkThread() queues send() on a shared loop thread and relays the
 * outcome. Within an attempt the head decides whether the body is streamed, kept or dropped before
 * a retry; finished() then schedules another attempt or settles the promise. Once end() has set
 * done_, late callbacks return without effect.
 */
#include "QuelboHttpClient.h"

#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLoopThread.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

bool isRetried(int status)
{
    return status == 429 || (status >= 500 && status <= 599);
}

// A failure of the connection itself (1-99), as opposed to the errors Qt
// derives from an HTTP status and from a redirect that was not followed:
// with one of these, the answer did not arrive whole.
bool isConnectionError(QNetworkReply::NetworkError error)
{
    // Qt numbers the two redirect errors inside 1-99 as well, so they are excluded by name. A 404
    // maps to an error above 200 and falls outside the range by itself.
    const int code = static_cast<int>(error);
    return code >= 1 && code <= 99 && error != QNetworkReply::TooManyRedirectsError
           && error != QNetworkReply::InsecureRedirectError;
}

// One request with its attempts, living on the calling thread; it deletes
// itself once the future is fulfilled or the exchange is cancelled.
class QuelboHttpExchange : public QObject {
public:
    QuelboHttpExchange(QuelboHttpRequest request, QuelboHttpClient::StreamHandlers handlers)
        : request_(std::move(request)), handlers_(std::move(handlers))
    {
        manager_.setCookieJar(nullptr);
        promise_.start();
        deadline_.setSingleShot(true);
        idle_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &QuelboHttpExchange::timeOut);
        connect(&idle_, &QTimer::timeout, this, &QuelboHttpExchange::timeOut);
    }

    QFuture<QuelboHttpClient::Result> future() { return promise_.future(); }

    // Called by stream() for the first attempt and by the timer in finished() for later ones. The
    // flags and body_ are reset so that nothing of a dropped answer reaches the next; attempts_
    // alone carries over.
    void attempt()
    {
        if (done_)
            return;
        ++attempts_;
        if (request_.attemptStarted)
            request_.attemptStarted(attempts_);
        tooLarge_ = false;
        timedOut_ = false;
        headSeen_ = false;
        streaming_ = false;
        retrying_ = false;
        body_.clear();
        // The network layer's own transfer time-out is an idle one.
        const int transferTimeoutMs = request_.idleTimeoutMs > 0 ? request_.idleTimeoutMs : request_.timeoutMs;
        QNetworkRequest req = QuelboHttpClient::plainRequest(request_.url, request_.headers, transferTimeoutMs);
        if (request_.followSameOriginRedirects)
            req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        QNetworkReply *reply = request_.body.isEmpty() && request_.method == "GET"
            ? manager_.get(req)
            : manager_.sendCustomRequest(req, request_.method, request_.body);
        reply_ = reply;
        // The whole exchange has a deadline too: a peer that accepted the
        // request and then went silent, or trickles, must not hold it for ever.
        deadline_.start(request_.timeoutMs);
        touch();
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
            touch();
            if (!headSeen_ && !isFollowedRedirect(reply))
                takeHead(reply);
            // onHead may have called cancel(), and end() has then already let go of the reply.
            if (done_)
                return;
            // An announced length stops an oversized answer before its body arrives. The header
            // may be missing, so take() counts the bytes too.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (keepsBody() && length.isValid() && length.toLongLong() > request_.maximumResponseBytes)
                stopTooLarge(reply);
        });
        // The next hop brings its own head, which has to be taken afresh.
        connect(reply, &QNetworkReply::redirected, this, [this] { headSeen_ = false; });
        connect(reply, &QNetworkReply::uploadProgress, this, [this] { touch(); });
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
            touch();
            if (!headSeen_)
                takeHead(reply);
            if (!done_)
                take(reply, reply->readAll());
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    }

    void cancel()
    {
        if (done_)
            return;
        // end() comes first, so done_ is set and the reply is silenced before the future changes.
        // finish() then closes it with no result added.
        end();
        promise_.future().cancel();
        promise_.finish();
    }

private:
    // Any sign of the server restarts the wait for the next one.
    void touch()
    {
        if (request_.idleTimeoutMs > 0)
            idle_.start(request_.idleTimeoutMs);
    }

    bool isFollowedRedirect(QNetworkReply *reply) const
    {
        // While redirects are followed, a 3xx is normally a step on the way and must not reach
        // onHead when its metadata arrives. If Qt does not follow it, readyRead or finished()
        // takes its head instead.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return request_.followSameOriginRedirects && status >= 300 && status <= 399;
    }

    // The body is kept unless it streams or belongs to an answer tried again.
    bool keepsBody() const { return !streaming_ && !retrying_; }

    void takeHead(QNetworkReply *reply)
    {
        // Without a status headSeen_ stays false, so a later signal can try again.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        headSeen_ = true;
        QuelboHttpResponse head;
        head.status = status.toInt();
        head.headers = reply->rawHeaderPairs();
        head.attempts = attempts_;
        // Asked before onHead, because a handler that had seen this head could not be made to
        // forget it when the next attempt answers.
        if (retryWait(head)) {
            retrying_ = true;
            return;
        }
        if (handlers_.onHead)
            streaming_ = handlers_.onHead(head);
    }

    // A piece of the body: to the handler when streamed, kept otherwise.
    void take(QNetworkReply *reply, const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        if (streaming_) {
            // An onHead that returns true needs an onChunk beside it: calling an empty
            // std::function throws.
            if (!handlers_.onChunk(bytes))
                cancel();
            return;
        }
        // A dropped body does not count towards the limit, so a large 503 page cannot turn a retry
        // into responseTooLarge.
        if (retrying_)
            return;
        // The piece is added before the check: a body of exactly maximumResponseBytes passes, and
        // one byte more stops the exchange.
        body_ += bytes;
        if (body_.size() > request_.maximumResponseBytes)
            stopTooLarge(reply);
    }

    void stopTooLarge(QNetworkReply *reply)
    {
        if (tooLarge_)
            return;
        // Set before abort(), which can emit finished() before it returns; finished() then reports
        // the size and not a time-out.
        tooLarge_ = true;
        reply->abort();
    }

    void timeOut()
    {
        // Both timers end here. Between attempts reply_ is null and there is nothing to abort.
        if (done_ || !reply_)
            return;
        timedOut_ = true;
        reply_->abort();
    }

    // Ends an attempt, and the order of its checks matters. The causes noted in our own flags come
    // first, since our abort() also shows up as a Qt error. A missing status comes next, and a
    // lost connection outranks a status already received, so a 200 cut off halfway is a failure.
    void finished(QNetworkReply *reply)
    {
        if (done_)
            return;
        deadline_.stop();
        idle_.stop();
        // Deletion is deferred because this runs inside the reply's own signal and the code below
        // still reads from it.
        reply->deleteLater();
        reply_ = nullptr;
        // An answer without a body, or a redirect that was not followed, may get here with its
        // head not yet taken.
        if (!headSeen_)
            takeHead(reply);
        if (done_)
            return;
        // Bytes that came after the last readyRead are still in the reply, and reading them needs
        // an open device. This last piece can itself pass the limit or make a handler cancel,
        // hence the checks after it.
        if (!tooLarge_ && reply->isOpen()) {
            take(reply, reply->readAll());
            if (done_)
                return;
        }
        if (tooLarge_)
            return fail(QuelboHttpError::responseTooLarge, QStringLiteral("The response passed %1 bytes").arg(request_.maximumResponseBytes), reply);
        // end() disconnects the reply before aborting it, so a cancelled reply seen here is not
        // the caller's cancel(). Qt's own transfer time-out is reported the same way as our
        // timers.
        if (timedOut_ || reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            return fail(QuelboHttpError::timedOut, reply->errorString(), reply);
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            // Schemes such as data: or file: can finish without an error and without any HTTP
            // status.
            if (reply->error() == QNetworkReply::NoError)
                return fail(QuelboHttpError::notHttp, QStringLiteral("The server's response was not HTTP"), reply);
            return fail(QuelboHttpError::connectionFailed, reply->errorString(), reply);
        }
        // A connection lost inside the body leaves no answer to stand on.
        if (isConnectionError(reply->error()))
            return fail(QuelboHttpError::connectionFailed, reply->errorString(), reply);
        QuelboHttpResponse response;
        response.status = status.toInt();
        response.headers = reply->rawHeaderPairs();
        response.body = body_;
        response.attempts = attempts_;
        if (retrying_) {
            // Worked out again because a Retry-After date is measured against the current time: 10
            // s ahead when the head came is 8 s if the body took two.
            if (const auto wait = retryWait(response)) {
                // With this object as context, the timer never fires once a cancelled exchange has
                // been deleted.
                QTimer::singleShot(int(*wait), this, [this] { attempt(); });
                return;
            }
        }
        // end() only schedules the deletion, so promise_ is still there for the calls below.
        end();
        promise_.addResult(QuelboHttpClient::Result(std::move(response)));
        promise_.finish();
    }

    // How long to wait before trying again; none when this answer stands.
    std::optional<qint64> retryWait(const QuelboHttpResponse &response) const
    {
        // The number of retries done is the index of the next delay. With delaysMs {500, 2000} the
        // first 503 waits 500 ms, the second 2000 ms, and the third stands as the answer.
        const int retriesDone = attempts_ - 1;
        if (!isRetried(response.status) || retriesDone >= request_.retry.delaysMs.size())
            return std::nullopt;
        const QByteArray retryAfter = response.header("Retry-After");
        if (!retryAfter.isEmpty()) {
            if (const auto asked = QuelboHttpClient::retryAfterMs(retryAfter, QDateTime::currentDateTimeUtc())) {
                // A wait equal to the maximum is still honoured. With the default of 60000, "60"
                // waits a minute and "61" ends the retries. A value that cannot be read falls
                // through to the list.
                if (*asked > request_.retry.maximumRetryAfterMs)
                    return std::nullopt;
                return *asked;
            }
        }
        return qint64(request_.retry.delaysMs.at(retriesDone));
    }

    void fail(QuelboHttpError error, const QString &detail, QNetworkReply *reply)
    {
        QuelboHttpFailure failure{error, detail, attempts_};
        failure.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // After a time-out the reply may hold only the cancellation caused by our abort(), so
        // TimeoutError is put in its place.
        failure.networkError = error == QuelboHttpError::timedOut ? int(QNetworkReply::TimeoutError) : int(reply->error());
        end();
        promise_.addResult(QuelboHttpClient::Result(std::unexpected(std::move(failure))));
        promise_.finish();
    }

    // Stops everything still running; the exchange goes once control is
    // back in the event loop (a handler may still be on the stack).
    void end()
    {
        done_ = true;
        deadline_.stop();
        idle_.stop();
        // Null when finished() has already released the reply. Otherwise the signals are
        // disconnected before abort(), which would bring finished() back in here.
        if (QNetworkReply *reply = reply_) {
            reply_ = nullptr;
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
            reply->deleteLater();
        }
        deleteLater();
    }

    QuelboHttpRequest request_;
    QuelboHttpClient::StreamHandlers handlers_;
    QNetworkAccessManager manager_{this};
    QPromise<QuelboHttpClient::Result> promise_;
    // Restarted by each attempt, so the waits between attempts are not covered: 30000 ms with two
    // retries allows 90 s of exchanges plus both waits.
    QTimer deadline_{this};
    QTimer idle_{this};
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    int attempts_ = 0;
    bool tooLarge_ = false;
    bool timedOut_ = false;
    bool headSeen_ = false;
    bool streaming_ = false; // the body goes to onChunk
    bool retrying_ = false;  // this answer is tried again; its body is dropped
    bool done_ = false;
};

} // namespace

// Of repeated headers the first one is returned. An absent header and one with an empty value look
// the same to the caller.
QByteArray QuelboHttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString quelboHttpErrorMessage(QuelboHttpError error)
{
    switch (error) {
    case QuelboHttpError::timedOut:
        return QStringLiteral("The server did not answer in time.");
    case QuelboHttpError::responseTooLarge:
        return QStringLiteral("The server's answer was too large.");
    case QuelboHttpError::connectionFailed:
        return QStringLiteral("The server could not be reached.");
    case QuelboHttpError::notHttp:
        return QStringLiteral("The server's answer was not HTTP.");
    }
    return {};
}

namespace QuelboHttpClient {

QNetworkRequest plainRequest(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers, int transferTimeoutMs)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // The default that attempt() overrides when same-origin redirects are allowed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(transferTimeoutMs);
    return request;
}

} // namespace QuelboHttpClient

namespace QuelboHttpClient {

QFuture<Result> send(const QuelboHttpRequest &request)
{
    return stream(request, {}).finished;
}

namespace {

// The network thread: an exchange may still be under way at exit.
QObject *networkThreadHost()
{
    // Initialised once, even if several threads make the first call together, so all of them share
    // one loop.
    static QObject *host = QuelboLoopThread::start(QStringLiteral("HTTP exchanges"));
    return host;
}

} // namespace

QFuture<Result> sendOnNetworkThread(const QuelboHttpRequest &request)
{
    // QPromise can be moved but not copied, and both lambdas below need it.
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> answer = promise->future();
    // The exchange must be created on the thread whose loop will serve its timers and reply, so
    // the call is queued there with a copy of the request.
    QMetaObject::invokeMethod(
        networkThreadHost(),
        [request, promise] {
            QuelboFuture::whenFinished(send(request), networkThreadHost(), [promise](const QFuture<Result> &done) {
                // An inner future without a result, such as a cancelled one, becomes a default
                // failure (connectionFailed), so the waiting thread still finds a result to read.
                promise->addResult(done.resultCount() > 0 ? done.result() : Result(std::unexpected(QuelboHttpFailure{})));
                promise->finish();
            });
        },
        Qt::QueuedConnection);
    return answer;
}

Stream stream(const QuelboHttpRequest &request, StreamHandlers handlers)
{
    auto *exchange = new QuelboHttpExchange(request, std::move(handlers));
    // The exchange deletes itself, so the cancel function holds a QPointer and does nothing once
    // the object is gone.
    Stream started{exchange->future(), [exchange = QPointer<QuelboHttpExchange>(exchange)] {
                       if (exchange)
                           exchange->cancel();
                   }};
    // The first attempt goes out before the Stream is returned, so attemptStarted(1) runs while
    // the caller has no cancel function yet.
    exchange->attempt();
    return started;
}

std::optional<qint64> retryAfterMs(const QByteArray &value, const QDateTime &now)
{
    bool isNumber = false;
    // "120" gives 120000 ms; a negative number gives no wait.
    const qint64 seconds = value.trimmed().toLongLong(&isNumber);
    if (isNumber)
        return seconds < 0 ? std::nullopt : std::optional<qint64>(seconds * 1000);
    // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT".
    const QString text = QString::fromLatin1(value.trimmed());
    // The C locale keeps the English day and month names readable whatever the user's language.
    const QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid())
        return std::nullopt;
    QDateTime utc = when;
    // GMT was matched only as literal text, so the time was parsed as local. This relabels the
    // same clock reading as UTC without shifting it: 07:28:00 stays 07:28:00.
    utc.setTimeSpec(Qt::UTC);
    // A date already past gives 0, a retry without delay; one 30 s ahead gives 30000.
    return std::max<qint64>(0, now.msecsTo(utc));
}

} // namespace QuelboHttpClient
