#include "QuelboAssistantCredentialError.h"

QString QuelboAssistantCredentialError::description() const
{
    if (kind == Kind::invalidData)
        return QStringLiteral("The API key could not be read from macOS Keychain.");
    QString message = systemMessage.trimmed();
    // The system's own sentence ends with a full stop; the description adds one.
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    if (message.isEmpty())
        message = QStringLiteral("Unknown Keychain error");
    return QStringLiteral("macOS Keychain error: ") + message + QLatin1Char('.');
}
