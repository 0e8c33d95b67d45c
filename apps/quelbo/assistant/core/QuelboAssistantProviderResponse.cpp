/*
 * Sorts the outcome of a provider's HTTP request into success or one typed error, and extracts the
 * service's own explanation where the body has one. The status alone decides the kind of error;
 * the body and the retry header only add detail, so an unreadable body never hides the failure.
 * Transfer failures without a usable answer are classified separately by their Qt network code.
 */
#include "QuelboAssistantProviderResponse.h"

#include "QuelboAssistantText.h"
#include "libs/utilities/QuelboHttpClient.h"

#include <QDateTime>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

std::expected<void, QuelboAssistantProviderError> validateProviderResponse(std::optional<int> status,
                                                                           const QString &provider,
                                                                           const std::optional<QByteArray> &body,
                                                                           const QByteArray &retryAfter)
{
    if (!status)
        return std::unexpected(QuelboAssistantProviderError::invalidResponse(provider));
    if (*status >= 200 && *status <= 299)
        return {};
    // This and the 429 test must come before the general server error below, which takes whatever
    // is left, redirects such as 304 included.
    if (*status == 401 || *status == 403)
        return std::unexpected(QuelboAssistantProviderError::unauthorized(provider, providerErrorMessage(body)));
    if (*status == 429) {
        std::optional<int> seconds;
        if (!retryAfter.isEmpty()) {
            // Milliseconds are rounded up to whole seconds: 1500 gives (1500 + 999) / 1000 = 2. A
            // moment already past is negative, is raised to 0 and gives 0 seconds. A header that
            // cannot be read leaves the wait absent.
            if (const auto ms = QuelboHttpClient::retryAfterMs(retryAfter.trimmed(), QDateTime::currentDateTimeUtc()))
                seconds = int((qMax<qint64>(*ms, 0) + 999) / 1000);
        }
        return std::unexpected(QuelboAssistantProviderError::rateLimited(provider, seconds));
    }
    return std::unexpected(QuelboAssistantProviderError::server(provider, *status, providerErrorMessage(body)));
}

std::optional<QString> providerErrorMessage(const std::optional<QByteArray> &body)
{
    if (!body)
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*body, &parseError);
    // An HTML error page or a bare JSON array ends here, and the error is then shown without a
    // message.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // The envelope {"error": {"message": text}}: any member of another kind
    // makes the whole body undecodable.
    const QJsonValue error = document.object().value(QLatin1String("error"));
    if (error.isUndefined() || error.isNull())
        return std::nullopt;
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue message = error.toObject().value(QLatin1String("message"));
    if (!message.isString())
        return std::nullopt;
    return providerMessageText(message.toString());
}

std::optional<QString> providerMessageText(const QString &message)
{
    const QString trimmed = QuelboAssistantText::trimmed(message);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Trimming comes first so that leading white space does not use up the 500 characters.
    return QuelboAssistantText::prefix(trimmed, 500);
}

// Codes not listed give false, among them NoError and OperationCanceledError, so a cancelled
// request does not count as an unreachable service.
bool isProviderConnectivityError(int code)
{
    switch (static_cast<QNetworkReply::NetworkError>(code)) {
    case QNetworkReply::ConnectionRefusedError:        // cannot connect to host
    case QNetworkReply::HostNotFoundError:             // cannot find host, DNS lookup failed
    case QNetworkReply::RemoteHostClosedError:         // network connection lost
    case QNetworkReply::TemporaryNetworkFailureError:  // not connected to the internet
    case QNetworkReply::NetworkSessionFailedError:     // not connected to the internet
    case QNetworkReply::TimeoutError:                  // timed out
        return true;
    default:
        return false;
    }
}
