#pragma once

#include "QuelboAssistantOperation.h"
#include "QuelboAssistantProviderResponse.h"
#include "QuelboAssistantSession.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboHttpClient.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <functional>
#include <memory>

// The request patterns the HTTP providers share, on the program's HTTP
// client: one answer read whole, or a body read line by line while it
// arrives.

// A transfer failure as the providers pass it on: with `mapConnectivity`, the
// six kinds that mean the service cannot be reached become `unavailable`;
// anything else passes unchanged.
QuelboAssistantFailure quelboAssistantTransportFailure(const QuelboAssistantTransportError &error,
                                                       const QString &provider, bool mapConnectivity);

// The HTTP client's failure as a provider failure: a time-out is the
// provider's `timedOut` with the time it was allowed (`timeoutSeconds`), a
// network failure a transport error (mapped as above), an answer that is not
// HTTP an invalid response, and an error answer too long to read its
// status's error without a message. Without `mapConnectivity` a time-out
// passes as a transport error too.
QuelboAssistantFailure quelboAssistantHttpFailure(const QuelboHttpFailure &failure, const QString &provider,
                                                  bool mapConnectivity, int timeoutSeconds);

// Which of the session's limits a time-out after `elapsedMs` ran into, in
// whole seconds: the whole transfer's when it has run that long, else the
// wait for the next sign of the service.
int quelboAssistantTimeoutSeconds(const QuelboAssistantSessionPtr &session, qint64 elapsedMs);

// Puts a failure in the process log at warning level: the provider, what
// failed and the sentence the user reads; never the key or the prompt.
void quelboAssistantLogFailure(const QString &provider, const char *operation, const QuelboAssistantFailure &failure);

struct QuelboAssistantFetchOptions {
    QString provider;             // display name carried by the errors
    bool statusMessageFromBody;   // the body's message goes into a server error
    bool mapConnectivity = true;
};

// Sends `request`, checks the status and hands the body of a 2xx answer to
// `decode`.
template <class T>
void quelboAssistantFetch(const std::shared_ptr<QuelboAssistantOperation<T>> &operation,
                          const QuelboAssistantSessionPtr &session, const QuelboHttpRequest &request,
                          QuelboAssistantFetchOptions options,
                          std::function<QuelboAssistantResult<T>(const QByteArray &)> decode)
{
    if (operation->isCanceled())
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    QuelboHttpClient::Stream exchange = QuelboHttpClient::stream(request, {});
    operation->attach(exchange.cancel);
    // The continuation keeps the session, and so its thread's context, alive.
    QuelboFuture::then(exchange.finished, session->context(),
                       [operation, session, options, decode, elapsed](const QuelboHttpClient::Result &answer) {
                           const auto fail = [&](const QuelboAssistantFailure &failure) {
                               quelboAssistantLogFailure(options.provider, "request", failure);
                               operation->fail(failure);
                           };
                           if (!answer) {
                               fail(quelboAssistantHttpFailure(answer.error(), options.provider, options.mapConnectivity,
                                                               quelboAssistantTimeoutSeconds(session, elapsed.elapsed())));
                               return;
                           }
                           auto valid = validateProviderResponse(
                               answer->status, options.provider,
                               options.statusMessageFromBody ? std::optional<QByteArray>(answer->body) : std::nullopt,
                               answer->header("Retry-After"));
                           if (!valid) {
                               fail(valid.error());
                               return;
                           }
                           QuelboAssistantResult<T> decoded = decode(answer->body);
                           if (!decoded)
                               quelboAssistantLogFailure(options.provider, "request", decoded.error());
                           operation->finish(std::move(decoded));
                       });
}

// What a line of a streamed body does: go on, end the reply, or fail it.
enum class QuelboAssistantLineStep { next, end };
using QuelboAssistantLineOutcome = std::expected<QuelboAssistantLineStep, QuelboAssistantFailure>;

struct QuelboAssistantStreamOptions {
    QString provider;
    // Bytes of a failed answer's body read for its message; 0 reads none.
    qsizetype errorBodyLimit = 0;
    // Reads the message of a failed answer's body; none: the error envelope
    // of the cloud providers.
    std::function<std::optional<QString>(const QByteArray &)> errorMessage = {};
};

// Sends `request` (a POST) and reads its answer as lines. A status outside
// 200-299 fails through the status mapping; `onLine` sees each line as soon
// as its break has arrived; `atEnd` decides when the body ends without a
// line that ended the reply. A stop of the operation ends the transfer.
void quelboAssistantStreamLines(const std::shared_ptr<QuelboAssistantOperation<void>> &operation,
                                const QuelboAssistantSessionPtr &session, QuelboHttpRequest request,
                                QuelboAssistantStreamOptions options,
                                std::function<QuelboAssistantLineOutcome(const QByteArray &)> onLine,
                                std::function<QuelboAssistantResult<void>()> atEnd);

// The HTTP client's requests are started on the session's thread; a call
// from another thread hops there first.
void quelboAssistantOnSessionThread(const QuelboAssistantSessionPtr &session, std::function<void()> work);
