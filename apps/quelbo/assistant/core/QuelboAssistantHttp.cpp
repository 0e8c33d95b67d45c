/*
 * Runs a provider's streamed reply over HTTP and turns what goes wrong into one failure type,
 * which is logged. quelboAssistantStreamLines ties three stages to one operation: the head decides
 * whether the body is streamed, chunks pass through a line reader to the caller's handler, and a
 * continuation on the session's context settles what the lines left open. The stage that settles
 * the operation first wins, because the later ones check isCanceled() and step back. Failed
 * statuses go through statusFailure and failed transfers through quelboAssistantHttpFailure.
 */
#include "QuelboAssistantHttp.h"

#include "QuelboAssistantCoreLogging.h"
#include "QuelboAssistantLineReader.h"

#include <QNetworkReply>
#include <QThread>

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// The failure of an answer whose status did not pass: its status's error,
// with the body's message when a body was read.
QuelboAssistantFailure statusFailure(int status, const QString &provider, const std::optional<QByteArray> &body,
                                     const QByteArray &retryAfter = {},
                                     const std::function<std::optional<QString>(const QByteArray &)> &errorMessage = {})
{
    auto valid = validateProviderResponse(status, provider, body, retryAfter);
    // A status that passes cannot have failed the reply.
    if (valid)
        return QuelboAssistantProviderError::invalidResponse(provider);
    QuelboAssistantProviderError error = valid.error();
    using Kind = QuelboAssistantProviderError::Kind;
    // Only these two kinds take their text from errorMessage. Its result replaces the message the
    // error had, even when it is none.
    if ((error.kind == Kind::server || error.kind == Kind::unauthorized) && body && errorMessage)
        error.message = errorMessage(*body);
    return error;
}

// Rounds up, so a limit below one second is not reported as 0: 1 ms and 1000 ms give 1, 1001 ms
// gives 2.
int wholeSeconds(std::chrono::milliseconds limit)
{
    return int((limit.count() + 999) / 1000);
}

} // namespace

QuelboAssistantFailure quelboAssistantTransportFailure(const QuelboAssistantTransportError &error,
                                                       const QString &provider, bool mapConnectivity)
{
    if (mapConnectivity && isProviderConnectivityError(error.code))
        return QuelboAssistantProviderError::unavailable(provider);
    return error;
}

int quelboAssistantTimeoutSeconds(const QuelboAssistantSessionPtr &session, qint64 elapsedMs)
{
    const QuelboAssistantSessionConfiguration &configuration = session->configuration();
    // Coarse timers may fire up to 5% early.
    if (elapsedMs * 100 >= configuration.resourceTimeout.count() * 95)
        return wholeSeconds(configuration.resourceTimeout);
    // With a resource limit of 100 000 ms, an elapsed time of 95 000 ms already counts as that
    // limit, while 94 999 ms ends here with the request limit.
    return wholeSeconds(configuration.requestTimeout);
}

void quelboAssistantLogFailure(const QString &provider, const char *operation, const QuelboAssistantFailure &failure)
{
    // Stays as it is for a transport error; the other two alternatives overwrite it below.
    QString kind = QStringLiteral("transfer");
    if (std::holds_alternative<QuelboAssistantCredentialError>(failure))
        kind = QStringLiteral("credentials");
    if (const auto *error = std::get_if<QuelboAssistantProviderError>(&failure)) {
        using Kind = QuelboAssistantProviderError::Kind;
        switch (error->kind) {
        case Kind::unauthorized: kind = QStringLiteral("unauthorized"); break;
        case Kind::rateLimited: kind = QStringLiteral("rate limited"); break;
        case Kind::server: kind = QStringLiteral("HTTP %1").arg(error->statusCode); break;
        case Kind::timedOut: kind = QStringLiteral("timed out"); break;
        case Kind::cutOff: kind = QStringLiteral("cut off"); break;
        case Kind::unavailable: kind = QStringLiteral("unavailable"); break;
        case Kind::invalidResponse: kind = QStringLiteral("invalid response"); break;
        default: kind = QStringLiteral("refused"); break;
        }
    }
    qCWarning(quelboAssistantCoreLog).noquote()
        << provider << operation << QStringLiteral("failed (%1):").arg(kind) << quelboAssistantFailureDescription(failure);
}

QuelboAssistantFailure quelboAssistantHttpFailure(const QuelboHttpFailure &failure, const QString &provider,
                                                  bool mapConnectivity, int timeoutSeconds)
{
    switch (failure.error) {
    case QuelboHttpError::timedOut:
        if (mapConnectivity)
            return QuelboAssistantProviderError::timedOut(provider, timeoutSeconds);
        // Carries Qt's own time-out code, so a caller without mapping can still tell a time-out
        // from other transport errors.
        return QuelboAssistantTransportError{static_cast<int>(QNetworkReply::TimeoutError),
                                             QStringLiteral("The request timed out.")};
    case QuelboHttpError::connectionFailed:
        // The network layer's own transfer limit is a time-out as well.
        if (mapConnectivity && failure.networkError == int(QNetworkReply::TimeoutError))
            return QuelboAssistantProviderError::timedOut(provider, timeoutSeconds);
        return quelboAssistantTransportFailure({failure.networkError, failure.detail}, provider, mapConnectivity);
    case QuelboHttpError::notHttp:
        return QuelboAssistantProviderError::invalidResponse(provider);
    case QuelboHttpError::responseTooLarge:
        // Only the first part of an error body is read: past it, the message
        // is lost but the status still says what went wrong.
        if (failure.status != 0 && !isSuccess(failure.status))
            return statusFailure(failure.status, provider, std::nullopt);
        // A 2xx status, or 0 for none, names no error of its own, so an overlong body counts as an
        // invalid response.
        return QuelboAssistantProviderError::invalidResponse(provider);
    }
    return QuelboAssistantProviderError::invalidResponse(provider);
}

void quelboAssistantStreamLines(const std::shared_ptr<QuelboAssistantOperation<void>> &operation,
                                const QuelboAssistantSessionPtr &session, QuelboHttpRequest request,
                                QuelboAssistantStreamOptions options,
                                std::function<QuelboAssistantLineOutcome(const QByteArray &)> onLine,
                                std::function<QuelboAssistantResult<void>()> atEnd)
{
    // isCanceled() is true for a finished operation as well as a stopped one; in both cases no
    // request is sent.
    if (operation->isCanceled())
        return;
    const QString provider = options.provider;
    // The failures below all pass through here, so each is logged before the future receives it.
    const auto fail = [operation, provider](const QuelboAssistantFailure &failure) {
        quelboAssistantLogFailure(provider, "reply", failure);
        operation->fail(failure);
    };
    // One line to its handler; false once the reply has ended.
    const auto takeLine = [operation, onLine, fail](const QByteArray &line) {
        // Also true once a line has ended or failed the reply, so a later line does not reach
        // onLine.
        if (operation->isCanceled())
            return false;
        const QuelboAssistantLineOutcome outcome = onLine(line);
        if (!outcome) {
            fail(outcome.error());
            return false;
        }
        // finish() also calls the attached stop function, which ends the transfer even if more of
        // the body is on its way.
        if (*outcome == QuelboAssistantLineStep::end) {
            operation->finish({});
            return false;
        }
        // The line's handler may have stopped the operation.
        return !operation->isCanceled();
    };
    // Shared by the chunk handler and the continuation, since both can run after this function has
    // returned. It keeps an incomplete line between chunks.
    auto reader = std::make_shared<QuelboAssistantLineReader>();
    // Once a good head has come the reply has begun: a connection lost after
    // it cuts the reply short.
    auto begun = std::make_shared<bool>(false);
    QuelboHttpClient::StreamHandlers handlers;
    handlers.onHead = [options, begun, fail](const QuelboHttpResponse &head) {
        if (isSuccess(head.status)) {
            *begun = true;
            return true;
        }
        // Without a body to read, the status alone decides at once.
        if (options.errorBodyLimit <= 0)
            fail(statusFailure(head.status, options.provider, std::nullopt, head.header("Retry-After")));
        // With an errorBodyLimit above 0 nothing has failed yet: the continuation does that once
        // it has the body and can read a message from it.
        return false;
    };
    // One chunk may complete several lines or none. The first line that ends the reply drops the
    // rest of the chunk.
    handlers.onChunk = [reader, takeLine](const QByteArray &bytes) {
        for (const QByteArray &line : reader->push(bytes)) {
            if (!takeLine(line))
                return false;
        }
        return true;
    };
    if (options.errorBodyLimit > 0)
        request.maximumResponseBytes = options.errorBodyLimit;
    // Started before the transfer and copied into the continuation, so a time-out is measured over
    // the whole exchange.
    QElapsedTimer elapsed;
    elapsed.start();
    QuelboHttpClient::Stream exchange = QuelboHttpClient::stream(request, std::move(handlers));
    // If the operation has been stopped by now, attach() calls cancel at once.
    operation->attach(exchange.cancel);
    // The continuation keeps the session, and so its thread's context, alive.
    QuelboFuture::then(exchange.finished, session->context(),
                       [operation, session, options, reader, takeLine, atEnd, begun, fail,
                        elapsed](const QuelboHttpClient::Result &answer) {
                           // The future is already settled by a stop, by a line or by the head, so
                           // the transfer's own outcome no longer matters.
                           if (operation->isCanceled())
                               return;
                           if (!answer) {
                               // A time-out after a good head is excluded here, so that it is
                               // reported below as timed out, with its seconds, and not as cut
                               // off.
                               if (*begun && answer.error().error == QuelboHttpError::connectionFailed
                                   && answer.error().networkError != int(QNetworkReply::TimeoutError)) {
                                   fail(QuelboAssistantProviderError::cutOff(options.provider));
                                   return;
                               }
                               fail(quelboAssistantHttpFailure(answer.error(), options.provider, true,
                                                               quelboAssistantTimeoutSeconds(session, elapsed.elapsed())));
                               return;
                           }
                           if (!isSuccess(answer->status)) {
                               fail(statusFailure(answer->status, options.provider,
                                                  options.errorBodyLimit > 0 ? std::optional<QByteArray>(answer->body)
                                                                             : std::nullopt,
                                                  answer->header("Retry-After"), options.errorMessage));
                               return;
                           }
                           // A last line without a break takes the same way as the others and may
                           // still end or fail the reply before atEnd is asked.
                           if (const auto last = reader->finish()) {
                               if (!takeLine(*last))
                                   return;
                           }
                           QuelboAssistantResult<void> ended = atEnd();
                           if (!ended) {
                               fail(ended.error());
                               return;
                           }
                           operation->finish(std::move(ended));
                       });
}

void quelboAssistantOnSessionThread(const QuelboAssistantSessionPtr &session, std::function<void()> work)
{
    QObject *context = session->context();
    // On the session's thread the work is done before this returns. From another thread it is only
    // queued, and Qt drops it if the context is destroyed first.
    if (QThread::currentThread() == context->thread())
        work();
    else
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}
