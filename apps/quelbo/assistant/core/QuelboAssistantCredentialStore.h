#pragma once

#include "QuelboAssistantCredentialError.h"
#include "QuelboAssistantProviderID.h"

#include <QFuture>
#include <QString>

#include <expected>
#include <optional>

// The API keys of Gemini and Anthropic, one secret per provider in the
// Secret Service (account = the provider's raw value). Nothing is cached:
// every read asks the store, so a change through one instance is seen by all.
class QuelboAssistantCredentialStore {
public:
    using CredentialError = QuelboAssistantCredentialError;
    template <class T>
    using Result = std::expected<T, CredentialError>;

    static inline const QString defaultService = QStringLiteral("com.quelbo.macOS.ai-provider");

    explicit QuelboAssistantCredentialStore(QString service = defaultService);

    const QString &service() const { return service_; }

    // The stored key exactly as saved; none when there is none, and always
    // none for providers without keys.
    QFuture<Result<std::optional<QString>>> apiKey(QuelboAssistantProviderID provider) const;
    // Stores the key as passed (callers trim it first), replacing any earlier
    // one. Only Gemini and Anthropic have keys.
    QFuture<Result<void>> saveAPIKey(const QString &key, QuelboAssistantProviderID provider) const;
    // Removing a key that is not there succeeds.
    QFuture<Result<void>> deleteAPIKey(QuelboAssistantProviderID provider) const;

private:
    QString service_;
};
