#include "QuelboAssistantCredentialError.h"

QString QuelboAssistantCredentialError::description() const
{
    if (kind == Kind::invalidData)
        return QStringLiteral("The API key could not be read from the system keyring.");
    QString message = systemMessage.trimmed();
    // The system's own sentence ends with a full stop; the description adds one.
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    if (message.isEmpty())
        message = QStringLiteral("Unknown keyring error");
    return QStringLiteral("System keyring error: ") + message + QLatin1Char('.');
}
