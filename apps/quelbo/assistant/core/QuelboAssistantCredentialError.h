#pragma once

#include <QString>

// A failure of the credential store; its description is shown to the user.
struct QuelboAssistantCredentialError {
    enum class Kind { keychain, invalidData };

    Kind kind = Kind::keychain;
    qint32 status = 0;     // keychain only: the store's status (a QuelboSecretStoreError)
    QString systemMessage; // keychain only: the system's words for it, may be empty

    static QuelboAssistantCredentialError keychain(qint32 status, const QString &systemMessage)
    {
        QuelboAssistantCredentialError error;
        error.status = status;
        error.systemMessage = systemMessage;
        return error;
    }
    static QuelboAssistantCredentialError invalidData()
    {
        QuelboAssistantCredentialError error;
        error.kind = Kind::invalidData;
        return error;
    }

    QString description() const;
    bool operator==(const QuelboAssistantCredentialError &) const = default;
};
