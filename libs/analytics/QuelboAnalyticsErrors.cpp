/*
 * Turns the library's error values into English text. Each error type switches on its kind and
 * returns either a fixed sentence, a sentence completed with a stored value, or the message the
 * error already carries. describeAnalyticsFailure sits on top: it takes whichever error a failure
 * holds and passes back that error's text, so a caller needs no knowledge of the concrete type.
 */
#include "QuelboAnalyticsErrors.h"

QString QuelboAnalyticsError::errorDescription() const
{
    // The switch names each kind and has no default, so a compiler that checks enum switches can
    // point out a kind added later without a text. The empty string below is reached only by a
    // value outside the enum.
    switch (kind) {
    case Kind::invalidConfiguration:
    case Kind::invalidField:
    case Kind::invalidProperty:
        // For these three kinds the payload is the whole message, so an empty payload gives an
        // empty text.
        return payload;
    case Kind::invalidEventName:
        // Here the payload is only the refused name: "app_launch" gives "Invalid or reserved
        // custom event name: app_launch".
        return QStringLiteral("Invalid or reserved custom event name: ") + payload;
    case Kind::notConfigured:
        return QStringLiteral("ZoMivraLite is not configured");
    case Kind::alreadyConfigured:
        return QStringLiteral("ZoMivraLite is already configured");
    case Kind::identityResolutionPending:
        return QStringLiteral("Mivra identity is waiting for the initial iCloud synchronization");
    case Kind::staleIdentity:
        return QStringLiteral("The event was created with a replaced Mivra user identity");
    case Kind::persistenceFailed:
        return QStringLiteral("ZoMivraLite could not persist the event queue");
    }
    return {};
}

QString QuelboFeedbackError::errorDescription() const
{
    switch (kind) {
    case Kind::invalidAttachment:
    case Kind::invalidContext:
        return message;
    case Kind::rejected:
        // The status replaces %1, so 413 reads "(HTTP 413)".
        return QStringLiteral("The server rejected feedback (HTTP %1).").arg(statusCode);
    case Kind::invalidText:
        return QStringLiteral("Feedback must contain 1...8000 UTF-16 code units.");
    case Kind::tooManyAttachments:
        return QStringLiteral("Feedback supports at most 3 attachments, including diagnostics.");
    case Kind::attachmentsTooLarge:
        return QStringLiteral("Attachments exceed the 15 MiB decoded limit.");
    case Kind::diagnosticsFailed:
        return QStringLiteral("Diagnostic logs could not be prepared.");
    case Kind::requestTooLarge:
        return QStringLiteral("The encoded feedback request exceeds 22 MiB.");
    case Kind::staleSubmission:
        return QStringLiteral("This feedback was prepared before the current data identity was established. Create a new submission.");
    case Kind::conflict:
        return QStringLiteral("This request ID is already associated with different feedback.");
    case Kind::invalidReceipt:
        return QStringLiteral("The server did not return a matching feedback receipt.");
    case Kind::retryExhausted:
        return QStringLiteral("Feedback could not be delivered after bounded retries.");
    }
    return {};
}

QString QuelboAnalyticsDataErasureError::errorDescription() const
{
    switch (kind) {
    case Kind::rejected:
        return QStringLiteral("The server rejected data erasure (HTTP %1).").arg(statusCode);
    case Kind::invalidReceipt:
        return QStringLiteral("The server did not confirm data erasure.");
    case Kind::retryExhausted:
        return QStringLiteral("Data erasure could not be completed after bounded retries.");
    }
    return {};
}

QString describeAnalyticsFailure(const QuelboAnalyticsFailure &failure)
{
    return std::visit([](const auto &e) {
        // Chosen at compile time for each alternative, because the system error has a plain
        // description and no errorDescription(). A new alternative in the variant must offer one
        // of the two or this stops compiling.
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, QuelboAnalyticsSystemError>)
            return e.description;
        else
            return e.errorDescription();
    }, failure);
}
