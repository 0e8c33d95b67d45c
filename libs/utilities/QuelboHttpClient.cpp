#include "QuelboHttpClient.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <optional>

namespace {

bool isRetried(int status)
{
    return status == 429 || (status >= 500 && status <= 599);
}

// One request with its attempts, living on the calling thread; it deletes
// itself once the future is fulfilled.
class QuelboHttpExchange : public QObject {
public:
    explicit QuelboHttpExchange(QuelboHttpRequest request) : request_(std::move(request))
    {
        manager_.setCookieJar(nullptr);
        promise_.start();
    }

    QFuture<QuelboHttpClient::Result> future() { return promise_.future(); }

    void attempt()
    {
        ++attempts_;
        if (request_.attemptStarted)
            request_.attemptStarted(attempts_);
        tooLarge_ = false;
        timedOut_ = false;
        const QNetworkRequest req = QuelboHttpClient::plainRequest(request_.url, request_.headers, request_.timeoutMs);
        QNetworkReply *reply = request_.body.isEmpty() && request_.method == "GET"
            ? manager_.get(req)
            : manager_.sendCustomRequest(req, request_.method, request_.body);
        body_.clear();
        // The whole exchange has a deadline too: a peer that accepted the
        // request and then went silent, or trickles, must not hold it for ever.
        deadline_.setSingleShot(true);
        deadline_.disconnect();
        connect(&deadline_, &QTimer::timeout, reply, [this, reply] {
            timedOut_ = true;
            reply->abort();
        });
        deadline_.start(request_.timeoutMs);
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > request_.maximumResponseBytes)
                stopTooLarge(reply);
        });
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
            body_ += reply->readAll();
            if (body_.size() > request_.maximumResponseBytes)
                stopTooLarge(reply);
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    }

private:
    void stopTooLarge(QNetworkReply *reply)
    {
        if (tooLarge_)
            return;
        tooLarge_ = true;
        reply->abort();
    }

    void finished(QNetworkReply *reply)
    {
        deadline_.stop();
        reply->deleteLater();
        if (!tooLarge_ && reply->isOpen())
            body_ += reply->readAll();
        if (tooLarge_ || body_.size() > request_.maximumResponseBytes)
            return fail(QuelboHttpError::responseTooLarge, QStringLiteral("The response passed %1 bytes").arg(request_.maximumResponseBytes));
        if (timedOut_ || reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            return fail(QuelboHttpError::timedOut, reply->errorString());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            if (reply->error() == QNetworkReply::NoError)
                return fail(QuelboHttpError::notHttp, QStringLiteral("The server's response was not HTTP"));
            return fail(QuelboHttpError::connectionFailed, reply->errorString());
        }
        QuelboHttpResponse response;
        response.status = status.toInt();
        response.headers = reply->rawHeaderPairs();
        response.body = body_;
        response.attempts = attempts_;
        if (const auto wait = retryWait(response)) {
            QTimer::singleShot(int(*wait), this, [this] { attempt(); });
            return;
        }
        promise_.addResult(QuelboHttpClient::Result(std::move(response)));
        finish();
    }

    // How long to wait before trying again; none when this answer stands.
    std::optional<qint64> retryWait(const QuelboHttpResponse &response) const
    {
        const int retriesDone = attempts_ - 1;
        if (!isRetried(response.status) || retriesDone >= request_.retry.delaysMs.size())
            return std::nullopt;
        const QByteArray retryAfter = response.header("Retry-After");
        if (!retryAfter.isEmpty()) {
            if (const auto asked = QuelboHttpClient::retryAfterMs(retryAfter, QDateTime::currentDateTimeUtc())) {
                if (*asked > request_.retry.maximumRetryAfterMs)
                    return std::nullopt;
                return *asked;
            }
        }
        return qint64(request_.retry.delaysMs.at(retriesDone));
    }

    void fail(QuelboHttpError error, const QString &detail)
    {
        promise_.addResult(QuelboHttpClient::Result(std::unexpected(QuelboHttpFailure{error, detail, attempts_})));
        finish();
    }

    void finish()
    {
        promise_.finish();
        deleteLater();
    }

    QuelboHttpRequest request_;
    QNetworkAccessManager manager_{this};
    QPromise<QuelboHttpClient::Result> promise_;
    QTimer deadline_{this};
    QByteArray body_;
    int attempts_ = 0;
    bool tooLarge_ = false;
    bool timedOut_ = false;
};

} // namespace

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
    auto *exchange = new QuelboHttpExchange(request);
    QFuture<Result> future = exchange->future();
    exchange->attempt();
    return future;
}

std::optional<qint64> retryAfterMs(const QByteArray &value, const QDateTime &now)
{
    bool isNumber = false;
    const qint64 seconds = value.trimmed().toLongLong(&isNumber);
    if (isNumber)
        return seconds < 0 ? std::nullopt : std::optional<qint64>(seconds * 1000);
    // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT".
    const QString text = QString::fromLatin1(value.trimmed());
    const QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid())
        return std::nullopt;
    QDateTime utc = when;
    utc.setTimeSpec(Qt::UTC);
    return std::max<qint64>(0, now.msecsTo(utc));
}

} // namespace QuelboHttpClient
