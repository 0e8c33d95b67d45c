/*
 * Turns a helper error into text for the user, tells whether it counts as transient, and logs it.
 * The error code chooses between a fixed sentence and the error's own message, and the log builds
 * on that same text, so both places say the same thing.
 */
#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"

#include "libs/utilities/QuelboLog.h"

QString quelboExternalHelperErrorMessage(const QuelboExternalHelperError &error)
{
    using C = QuelboExternalHelperErrorCode;
    // With no default case, a compiler can point out a code added without a text.
    switch (error.code) {
    case C::restartFailed:
    case C::uninstallFailed:
    case C::mcpFailed:
    case C::terminalFailed:
    case C::debugFailed:
    case C::installFailed:
    case C::githubFailed:
    case C::gitFailed:
    case C::dockerFailed:
    case C::gcloudFailed:
    case C::awsFailed:
    case C::azureFailed:
        // These failures show their own message unchanged, so an empty one stays empty;
        // connectionFailed and packageIndexUnavailable have a general sentence to fall back on.
        return error.message;
    case C::unavailable:
        return QStringLiteral("Quelbo Helper is not running");
    case C::invalidResponse:
        return QStringLiteral("Quelbo Helper returned an invalid response");
    case C::unauthorized:
        return QStringLiteral("Quelbo Helper could not verify this copy of Quelbo");
    case C::updateRequired:
        return QStringLiteral("Update Quelbo Helper to use this feature");
    case C::timedOut:
        return QStringLiteral("The request timed out.");
    case C::connectionFailed:
        return error.message.isEmpty() ? QStringLiteral("Couldn't communicate with a helper application.") : error.message;
    case C::decodingFailed:
        return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
    case C::encodingFailed:
        return QStringLiteral("The data couldn't be written because it isn't in the correct format.");
    case C::cancelled:
        return QStringLiteral("The operation was cancelled.");
    case C::packageIndexUnavailable:
        // The index's own reason (time-out, no connection, cache folder) when it gave one.
        return error.message.isEmpty()
            ? QStringLiteral("The PyPI package index is unavailable. Check the network connection and try again.")
            : error.message;
    }
    return error.message;
}

QString QuelboExternalHelperError::errorDescription() const
{
    return quelboExternalHelperErrorMessage(*this);
}

bool isTransientHelperError(const QuelboExternalHelperError &error)
{
    // A failed connection or a cancelled request does not count as transient.
    return error.code == QuelboExternalHelperErrorCode::unavailable
           || error.code == QuelboExternalHelperErrorCode::timedOut;
}

void quelboLogHelperFailure(const QLoggingCategory &category, const QString &what, const QuelboExternalHelperError &error)
{
    // A cancelled operation is not logged as a failure.
    if (error.code == QuelboExternalHelperErrorCode::cancelled)
        return;
    // A timedOut error for which isHelperError() is false, with the message "no reply" and more
    // lines below it, is logged as "The request timed out. (no reply)". Just the first line is
    // added, and a message equal to the general text is not repeated.
    QString said = quelboExternalHelperErrorMessage(error);
    // The pass-through cases carry their detail beside the general text.
    if (!error.isHelperError() && !error.message.isEmpty() && error.message != said)
        said += QStringLiteral(" (") + error.message.section(QLatin1Char('\n'), 0, 0) + QLatin1Char(')');
    // An exit status is passed on only when the error has one, so a missing status is not mistaken
    // for a real value.
    ALog(category).failure(what, error.hasExitStatus ? std::optional(error.exitStatus) : std::nullopt, said);
}
