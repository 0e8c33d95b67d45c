#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

class QDateTime;
class QNetworkRequest;

// How a request is tried again. Only 429 and 5xx answers are retried, after
// the next delay of the list (so the list's length is the number of
// retries); a Retry-After header, in seconds or as an HTTP date, replaces
// that delay, and one longer than maximumRetryAfterMs ends the retries with
// that answer. The waits are timers on the calling thread.
struct QuelboHttpRetryPolicy {
    QList<int> delaysMs;
    int maximumRetryAfterMs = 60000;

    static QuelboHttpRetryPolicy none() { return {}; }
};

struct QuelboHttpRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 30000;                          // per attempt, for the whole exchange
    qint64 maximumResponseBytes = 16 * 1024 * 1024; // a longer body ends the exchange
    QuelboHttpRetryPolicy retry;
    // Called on the calling thread as each attempt goes out, with its number
    // (1 for the first), so a caller can log or count what its policy sends.
    std::function<void(int attempt)> attemptStarted;
};

// An HTTP answer of any status: error statuses are answers too.
struct QuelboHttpResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // as received
    QByteArray body;
    int attempts = 1;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
};

enum class QuelboHttpError {
    timedOut,         // no complete answer within the time-out
    responseTooLarge, // the body passed maximumResponseBytes
    connectionFailed, // no answer at all (refused, reset, TLS, …)
    notHttp,          // the peer answered something that is not HTTP
};

struct QuelboHttpFailure {
    QuelboHttpError error = QuelboHttpError::connectionFailed;
    QString detail; // the network layer's words, for logs
    int attempts = 1;
};

QString quelboHttpErrorMessage(QuelboHttpError error);

// One HTTP exchange through a QNetworkAccessManager on the calling thread,
// which must run an event loop: the call returns at once and the future is
// fulfilled from that loop. Redirects are not followed (a 3xx comes back as
// its answer); no cookies, no cache, no stored credentials.
namespace QuelboHttpClient {
using Result = std::expected<QuelboHttpResponse, QuelboHttpFailure>;

QFuture<Result> send(const QuelboHttpRequest &request);

// The request every exchange of the program sends: the headers given, no
// redirect followed, no cache, no cookies, no stored credentials, and the
// network layer's transfer time-out.
QNetworkRequest plainRequest(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers, int transferTimeoutMs);

// The wait a Retry-After value asks for, in milliseconds; none when the
// value is neither a number of seconds nor an HTTP date.
std::optional<qint64> retryAfterMs(const QByteArray &value, const QDateTime &now);
} // namespace QuelboHttpClient
