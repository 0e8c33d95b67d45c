#include "QuelboAssistantProviderError.h"

QString QuelboAssistantProviderError::description() const
{
    switch (kind) {
    case Kind::unavailable:
        if (provider == QLatin1String("Ollama"))
            return QStringLiteral("Ollama is not running on this computer.");
        return provider + QStringLiteral(" is unavailable. Check your network connection and try again.");
    case Kind::notConfigured:
        return provider + QStringLiteral(" is not configured in this build. Add its HTTPS service URL and rebuild the app.");
    case Kind::missingAPIKey: {
        // Only the five upper-case vowels take "an".
        const bool vowel = !provider.isEmpty() && QStringLiteral("AEIOU").contains(provider.front());
        return QStringLiteral("Add ") + (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + provider
            + QStringLiteral(" API key to use this provider.");
    }
    case Kind::noModels:
        return provider + QStringLiteral(" is connected, but no supported chat models are available.");
    case Kind::unauthorized:
        return provider + QStringLiteral(" rejected the access credentials. Reconnect and try again.");
    case Kind::rateLimited:
        return provider + QStringLiteral(" is temporarily rate limited. Try again shortly.");
    case Kind::invalidResponse:
        return provider + QStringLiteral(" returned an invalid response.");
    case Kind::server: {
        QString text = provider + QStringLiteral(" returned HTTP ") + QString::number(statusCode);
        if (message && !message->isEmpty())
            return text + QStringLiteral(": ") + *message;
        return text + QLatin1Char('.');
    }
    case Kind::reported: {
        const QString text = provider + QStringLiteral(" reported: ") + message.value_or(QString());
        return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
    }
    case Kind::appleIntelligenceUnavailable:
        return reason;
    }
    return {};
}
