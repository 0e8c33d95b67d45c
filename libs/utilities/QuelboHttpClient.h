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
    // When set, a wait this long for any sign of the server (the head, a
    // piece of the body, the upload going on) ends the exchange as timed out
    // too: a long stream may go on as long as it keeps arriving.
    int idleTimeoutMs = 0;
    qint64 maximumResponseBytes = 16 * 1024 * 1024; // a longer body ends the exchange
    QuelboHttpRetryPolicy retry;
    // Called on the calling thread as each attempt goes out, with its number
    // (1 for the first), so a caller can log or count what its policy sends.
    std::function<void(int attempt)> attemptStarted;
    // A redirect to the same scheme, host and port is followed (a service
    // that sends a name to its canonical spelling); any other redirect comes
    // back as its 3xx answer.
    bool followSameOriginRedirects = false;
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
    int status = 0;       // the answer's status when its head had come, 0 otherwise
    int networkError = 0; // the network layer's QNetworkReply::NetworkError; a time-out is TimeoutError
};

QString quelboHttpErrorMessage(QuelboHttpError error);

// One HTTP exchange through a QNetworkAccessManager on the calling thread,
// which must run an event loop: the call returns at once and the future is
// fulfilled from that loop. Redirects are not followed unless the request
// allows same-origin ones (a 3xx comes back as its answer); no cookies, no
// cache, no stored credentials. A connection lost before the body was whole
// is a failure, never an answer with part of its body; the one exception is
// Qt's: a chunked body whose connection closes right after its last bytes,
// before the closing chunk, is sometimes taken as whole. Callers that need a
// whole body check its end themselves (a digest, a closing tag, a stream's
// own end marker).
namespace QuelboHttpClient {
using Result = std::expected<QuelboHttpResponse, QuelboHttpFailure>;

QFuture<Result> send(const QuelboHttpRequest &request);

// The same exchange on the client's own network thread, which runs its own
// event loop: for a worker thread that has none and waits for the answer
// (never the main thread, which must not block). attemptStarted is called
// on that thread.
QFuture<Result> sendOnNetworkThread(const QuelboHttpRequest &request);

// What a streamed exchange reports, on the calling thread. onHead sees the
// head (status and headers, no body) of the answer that stands: a 429 or
// 5xx that is tried again never reaches it, and once it has come nothing is
// tried again. Returning true hands the body to onChunk piece by piece as it
// arrives (it is neither kept nor capped); false, or no onHead, reads it
// whole into the result within maximumResponseBytes. onChunk returning false
// ends the exchange as cancel() does.
struct StreamHandlers {
    std::function<bool(const QuelboHttpResponse &head)> onHead;
    std::function<bool(const QByteArray &chunk)> onChunk;
};

struct Stream {
    // The end of the exchange: the answer (with an empty body when it was
    // streamed) or the failure; cancelled, with no result, after a cancel.
    QFuture<Result> finished;
    // Ends the exchange from the thread that started it, even from inside a
    // handler; nothing is reported afterwards. Does nothing once it has ended.
    std::function<void()> cancel;
};

Stream stream(const QuelboHttpRequest &request, StreamHandlers handlers);

// The request every exchange of the program sends: the headers given, no
// redirect followed, no cache, no cookies, no stored credentials, and the
// network layer's transfer time-out.
QNetworkRequest plainRequest(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers, int transferTimeoutMs);

// The wait a Retry-After value asks for, in milliseconds; none when the
// value is neither a number of seconds nor an HTTP date.
std::optional<qint64> retryAfterMs(const QByteArray &value, const QDateTime &now);
} // namespace QuelboHttpClient
