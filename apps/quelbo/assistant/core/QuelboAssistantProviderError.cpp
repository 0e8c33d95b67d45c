/*
 * Words each provider failure as the text a user reads, and supplies the mark for replies that
 * were cut. The kind selects the sentence, and the optional message and seconds refine it where
 * they are present. Messages from a service are closed with a full stop where more text follows or
 * where they end the sentence.
 */
#include "QuelboAssistantProviderError.h"

namespace {

// A sentence of the service's own words: ended by a full stop unless it
// already ends as a sentence does.
QString asSentence(const QString &text)
{
    if (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')) || text.endsWith(QLatin1Char('?')))
        return text;
    return text + QLatin1Char('.');
}

// Up to 90 the wait is given in seconds; above that, minutes are rounded up so that the stated
// time is not too short: 91 gives (91 + 59) / 60 = 2 minutes, 120 gives 2 and 121 gives 3.
QString waitText(int seconds)
{
    if (seconds <= 90)
        return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
    const int minutes = (seconds + 59) / 60;
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

} // namespace

QString QuelboAssistantProviderError::cutOffMark()
{
    return QStringLiteral("Cut off: the connection closed before the reply ended");
}

// The blank line sets the mark apart from the partial text, and the brackets show that it is not
// part of the reply.
QString QuelboAssistantProviderError::cutReplyText(const QString &partialReply)
{
    return partialReply + QStringLiteral("\n\n[") + cutOffMark() + QLatin1Char(']');
}

QString QuelboAssistantProviderError::description() const
{
    switch (kind) {
    case Kind::unavailable:
        // This compares the display name, so it must stay equal to the one in the provider table.
        // A local server gets no advice about the network.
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
        // The message is closed as a sentence because another follows: "Key expired" becomes "Key
        // expired. Reconnect and try again."
        if (message && !message->isEmpty())
            return provider + QStringLiteral(" rejected the access credentials: ") + asSentence(*message)
                + QStringLiteral(" Reconnect and try again.");
        return provider + QStringLiteral(" rejected the access credentials. Reconnect and try again.");
    case Kind::rateLimited:
        // A wait of zero or less gives the user nothing to wait for, so it reads like an absent
        // one.
        if (seconds && *seconds > 0)
            return provider + QStringLiteral(" is temporarily rate limited. Try again in ") + waitText(*seconds)
                + QLatin1Char('.');
        return provider + QStringLiteral(" is temporarily rate limited. Try again shortly.");
    case Kind::timedOut:
        return provider + QStringLiteral(" did not answer within the time allowed (") + waitText(seconds.value_or(0))
            + QStringLiteral(").");
    case Kind::cutOff:
        return provider + QStringLiteral("'s reply was cut off: the connection closed before the reply ended.");
    case Kind::invalidResponse:
        return provider + QStringLiteral(" returned an invalid response.");
    case Kind::server: {
        QString text = provider + QStringLiteral(" returned HTTP ") + QString::number(statusCode);
        // The message follows the colon as it came, with no full stop added.
        if (message && !message->isEmpty())
            return text + QStringLiteral(": ") + *message;
        return text + QLatin1Char('.');
    }
    case Kind::reported:
        return asSentence(provider + QStringLiteral(" reported: ") + message.value_or(QString()));
    // The provider name is empty for this kind, so the reason has to be a full sentence by itself.
    case Kind::appleIntelligenceUnavailable:
        return reason;
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new kind has no case.
    return {};
}
