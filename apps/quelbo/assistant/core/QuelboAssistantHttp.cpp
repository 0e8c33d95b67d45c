#include "QuelboAssistantHttp.h"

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
                                     const std::function<std::optional<QString>(const QByteArray &)> &errorMessage = {})
{
    auto valid = validateProviderResponse(status, provider, body);
    // A status that passes cannot have failed the reply.
    if (valid)
        return QuelboAssistantProviderError::invalidResponse(provider);
    QuelboAssistantProviderError error = valid.error();
    if (error.kind == QuelboAssistantProviderError::Kind::server && body && errorMessage)
        error.message = errorMessage(*body);
    return error;
}

} // namespace

QuelboAssistantFailure quelboAssistantTransportFailure(const QuelboAssistantTransportError &error,
                                                       const QString &provider, bool mapConnectivity)
{
    if (mapConnectivity && isProviderConnectivityError(error.code))
        return QuelboAssistantProviderError::unavailable(provider);
    return error;
}

QuelboAssistantFailure quelboAssistantHttpFailure(const QuelboHttpFailure &failure, const QString &provider,
                                                  bool mapConnectivity)
{
    switch (failure.error) {
    case QuelboHttpError::timedOut:
        return quelboAssistantTransportFailure(
            {static_cast<int>(QNetworkReply::TimeoutError), QStringLiteral("The request timed out.")}, provider,
            mapConnectivity);
    case QuelboHttpError::connectionFailed:
        return quelboAssistantTransportFailure({failure.networkError, failure.detail}, provider, mapConnectivity);
    case QuelboHttpError::notHttp:
        return QuelboAssistantProviderError::invalidResponse(provider);
    case QuelboHttpError::responseTooLarge:
        // Only the first part of an error body is read: past it, the message
        // is lost but the status still says what went wrong.
        if (failure.status != 0 && !isSuccess(failure.status))
            return statusFailure(failure.status, provider, std::nullopt);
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
    if (operation->isCanceled())
        return;
    // One line to its handler; false once the reply has ended.
    const auto takeLine = [operation, onLine](const QByteArray &line) {
        if (operation->isCanceled())
            return false;
        const QuelboAssistantLineOutcome outcome = onLine(line);
        if (!outcome) {
            operation->fail(outcome.error());
            return false;
        }
        if (*outcome == QuelboAssistantLineStep::end) {
            operation->finish({});
            return false;
        }
        // The line's handler may have stopped the operation.
        return !operation->isCanceled();
    };
    auto reader = std::make_shared<QuelboAssistantLineReader>();
    QuelboHttpClient::StreamHandlers handlers;
    handlers.onHead = [operation, options](const QuelboHttpResponse &head) {
        if (isSuccess(head.status))
            return true;
        // Without a body to read, the status alone decides at once.
        if (options.errorBodyLimit <= 0)
            operation->fail(statusFailure(head.status, options.provider, std::nullopt));
        return false;
    };
    handlers.onChunk = [reader, takeLine](const QByteArray &bytes) {
        for (const QByteArray &line : reader->push(bytes)) {
            if (!takeLine(line))
                return false;
        }
        return true;
    };
    if (options.errorBodyLimit > 0)
        request.maximumResponseBytes = options.errorBodyLimit;
    QuelboHttpClient::Stream exchange = QuelboHttpClient::stream(request, std::move(handlers));
    operation->attach(exchange.cancel);
    // The continuation keeps the session, and so its thread's context, alive.
    QuelboFuture::then(exchange.finished, session->context(),
                       [operation, session, options, reader, takeLine, atEnd](const QuelboHttpClient::Result &answer) {
                           if (operation->isCanceled())
                               return;
                           if (!answer) {
                               operation->fail(quelboAssistantHttpFailure(answer.error(), options.provider, true));
                               return;
                           }
                           if (!isSuccess(answer->status)) {
                               operation->fail(statusFailure(answer->status, options.provider,
                                                             options.errorBodyLimit > 0
                                                                 ? std::optional<QByteArray>(answer->body)
                                                                 : std::nullopt,
                                                             options.errorMessage));
                               return;
                           }
                           if (const auto last = reader->finish()) {
                               if (!takeLine(*last))
                                   return;
                           }
                           operation->finish(atEnd());
                       });
}

void quelboAssistantOnSessionThread(const QuelboAssistantSessionPtr &session, std::function<void()> work)
{
    QObject *context = session->context();
    if (QThread::currentThread() == context->thread())
        work();
    else
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}
