#include "QuelboAssistantHttp.h"

#include <QNetworkAccessManager>
#include <QThread>

QuelboAssistantFailure quelboAssistantTransportFailure(const QuelboAssistantTransportError &error,
                                                       const QString &provider, bool mapConnectivity)
{
    if (mapConnectivity && isProviderConnectivityError(error.code))
        return QuelboAssistantProviderError::unavailable(provider);
    return error;
}

void quelboAssistantStreamLines(const std::shared_ptr<QuelboAssistantOperation<void>> &operation,
                                const QuelboAssistantSessionPtr &session, const QNetworkRequest &request,
                                const QByteArray &body, QuelboAssistantStreamOptions options,
                                std::function<QuelboAssistantLineOutcome(const QByteArray &)> onLine,
                                std::function<QuelboAssistantResult<void>()> atEnd)
{
    if (operation->isCanceled())
        return;
    QuelboAssistantTransfer::Handlers handlers;
    handlers.onHead = [](std::optional<int> status) { return status && *status >= 200 && *status <= 299; };
    handlers.onResponse = [operation, options](const QuelboAssistantTransfer::Response &response) {
        auto valid = validateProviderResponse(
            response.status, options.provider,
            options.errorBodyLimit > 0 ? std::optional<QByteArray>(response.body) : std::nullopt);
        // A head that onHead refused never passes the check.
        operation->fail(valid ? QuelboAssistantFailure(QuelboAssistantProviderError::invalidResponse(options.provider))
                              : QuelboAssistantFailure(valid.error()));
    };
    handlers.onLine = [operation, onLine](const QByteArray &line) {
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
    handlers.onEnd = [operation, atEnd] { operation->finish(atEnd()); };
    handlers.onTransportError = [operation, options](const QuelboAssistantTransportError &error) {
        operation->fail(quelboAssistantTransportFailure(error, options.provider, true));
    };
    operation->attach(QuelboAssistantTransfer::start(session, request, "POST", body,
                                                     QuelboAssistantTransfer::Mode::lines, options.errorBodyLimit,
                                                     std::move(handlers)));
}

void quelboAssistantOnSessionThread(const QuelboAssistantSessionPtr &session, std::function<void()> work)
{
    QNetworkAccessManager *manager = session->manager();
    if (QThread::currentThread() == manager->thread())
        work();
    else
        QMetaObject::invokeMethod(manager, std::move(work), Qt::QueuedConnection);
}
