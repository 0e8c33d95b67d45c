/*
 * Gives the user-facing text for an intent's failure, whether the error is the intent's own or
 * comes from a workspace operation.
 */
#include "QuelboIntentError.h"

QString QuelboIntentError::errorDescription() const
{
    // There is no default case, so a compiler that checks enum switches can point out a new Kind
    // without a text; the empty return only serves values outside the enum.
    switch (kind) {
    case Kind::actionUnavailable:
        return message;
    case Kind::projectUnavailable:
        return QStringLiteral("That project is no longer available in Quelbo.");
    case Kind::appUnavailable:
        return QStringLiteral("Quelbo could not open the requested project.");
    case Kind::workspaceUnavailable:
        return QStringLiteral("The project workspace did not finish opening.");
    case Kind::noPythonFile:
        return QStringLiteral("Open a Python file in the project before running this action.");
    case Kind::invalidFileName:
        return QStringLiteral("Choose a valid Python file name without folders.");
    case Kind::cancelled:
        return QStringLiteral("The action was cancelled.");
    }
    return {};
}

QString quelboAppIntentFailureDescription(const QuelboAppIntentFailure &failure)
{
    if (const auto *own = std::get_if<QuelboIntentError>(&failure))
        return own->errorDescription();
    // The variant has two alternatives, so what is not the first must be the second.
    return std::get<QuelboProjectFileError>(failure).description();
}
