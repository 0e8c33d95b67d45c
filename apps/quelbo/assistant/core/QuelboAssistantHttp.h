#pragma once

#include "QuelboAssistantOperation.h"
#include "QuelboAssistantProviderResponse.h"
#include "QuelboAssistantSession.h"
#include "QuelboAssistantTransfer.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <functional>
#include <memory>

// The request patterns the HTTP providers share: one answer read whole, or a
// body read line by line while it arrives.

// A transfer failure as the providers pass it on: with `mapConnectivity`, the
// six kinds that mean the service cannot be reached become `unavailable`;
// anything else passes unchanged.
QuelboAssistantFailure quelboAssistantTransportFailure(const QuelboAssistantTransportError &error,
                                                       const QString &provider, bool mapConnectivity);

struct QuelboAssistantFetchOptions {
    QString provider;             // display name carried by the errors
    bool statusMessageFromBody;   // the body's message goes into a server error
    bool mapConnectivity = true;
};

// Sends `request` (GET, or `verb` with `body`), checks the status and hands the
// body of a 2xx answer to `decode`.
template <class T>
void quelboAssistantFetch(const std::shared_ptr<QuelboAssistantOperation<T>> &operation,
                          const QuelboAssistantSessionPtr &session, const QNetworkRequest &request,
                          QuelboAssistantFetchOptions options,
                          std::function<QuelboAssistantResult<T>(const QByteArray &)> decode,
                          const QByteArray &verb = "GET", const QByteArray &body = {})
{
    if (operation->isCanceled())
        return;
    QuelboAssistantTransfer::Handlers handlers;
    handlers.onResponse = [operation, options, decode](const QuelboAssistantTransfer::Response &response) {
        auto valid = validateProviderResponse(
            response.status, options.provider,
            options.statusMessageFromBody ? std::optional<QByteArray>(response.body) : std::nullopt);
        if (!valid) {
            operation->fail(valid.error());
            return;
        }
        operation->finish(decode(response.body));
    };
    handlers.onTransportError = [operation, options](const QuelboAssistantTransportError &error) {
        operation->fail(quelboAssistantTransportFailure(error, options.provider, options.mapConnectivity));
    };
    operation->attach(QuelboAssistantTransfer::start(session, request, verb, body, QuelboAssistantTransfer::Mode::whole,
                                                     0, std::move(handlers)));
}

// What a line of a streamed body does: go on, end the reply, or fail it.
enum class QuelboAssistantLineStep { next, end };
using QuelboAssistantLineOutcome = std::expected<QuelboAssistantLineStep, QuelboAssistantFailure>;

struct QuelboAssistantStreamOptions {
    QString provider;
    // Bytes of a failed answer's body read for its message; 0 reads none.
    qsizetype errorBodyLimit = 0;
};

// Sends a POST whose answer is read as lines. A status outside 200-299 fails
// through the status mapping; `onLine` sees each line as soon as its break
// has arrived; `atEnd` decides when the body ends without a line that ended
// the reply. A stop of the operation ends the transfer.
void quelboAssistantStreamLines(const std::shared_ptr<QuelboAssistantOperation<void>> &operation,
                                const QuelboAssistantSessionPtr &session, const QNetworkRequest &request,
                                const QByteArray &body, QuelboAssistantStreamOptions options,
                                std::function<QuelboAssistantLineOutcome(const QByteArray &)> onLine,
                                std::function<QuelboAssistantResult<void>()> atEnd);

// The HTTP client's requests are started on the session's thread; a call
// from another thread hops there first.
void quelboAssistantOnSessionThread(const QuelboAssistantSessionPtr &session, std::function<void()> work);
