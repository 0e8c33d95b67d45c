/*
 * Reads, saves and deletes the API keys of providers in the system's secret store, under one
 * service name with the provider's raw ID as the account. Each call returns a future whose
 * continuation translates the store's answer into a key, an empty result or a credential error.
 * Successful saves and deletions are announced through QuelboAssistantCredentialChanges.
 */
#include "QuelboAssistantCredentialStore.h"

#include "QuelboAssistantCredentialChanges.h"

#include "libs/platform/QuelboSecretStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QStringDecoder>

namespace {

// Keeps the store's error code as the status beside its message.
QuelboAssistantCredentialError storeError(QuelboSecretStoreError error)
{
    return QuelboAssistantCredentialError::keychain(static_cast<qint32>(error), quelboSecretStoreMessage(error));
}

} // namespace

QuelboAssistantCredentialStore::QuelboAssistantCredentialStore(QString service) : service_(std::move(service)) {}

// The Secret Service answers through the main thread's event loop; each call
// returns at once and its future is fulfilled from the store's answer, so no
// thread ever blocks on it.
QFuture<QuelboAssistantCredentialStore::Result<std::optional<QString>>>
QuelboAssistantCredentialStore::apiKey(QuelboAssistantProviderID provider) const
{
    using R = Result<std::optional<QString>>;
    // A provider that needs no key gets a successful empty result without the store being asked.
    if (!quelboAssistantProviderRequiresAPIKey(provider))
        return QtFuture::makeReadyFuture(R(std::nullopt));
    return QuelboFuture::then(QuelboSecretStore::read(service_, quelboAssistantProviderIDRaw(provider)), [](const QuelboSecretStore::ReadResult &secret) -> R {
        if (!secret) {
            // No stored key is an ordinary answer, not an error; callers must tell an empty
            // optional from a failure.
            if (secret.error() == QuelboSecretStoreError::notFound)
                return std::nullopt;
            return std::unexpected(storeError(secret.error()));
        }
        // Stateless makes a sequence cut off at the end an error instead of being held back for
        // more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder works lazily: storing the result as a QString runs it, which must happen
        // before hasError is asked.
        const QString key = decoder(*secret);
        if (decoder.hasError())
            return std::unexpected(CredentialError::invalidData());
        return std::optional<QString>(key);
    });
}

QFuture<QuelboAssistantCredentialStore::Result<void>>
QuelboAssistantCredentialStore::saveAPIKey(const QString &key, QuelboAssistantProviderID provider) const
{
    using R = Result<void>;
    Q_ASSERT_X(quelboAssistantProviderRequiresAPIKey(provider), "saveAPIKey", "only Gemini and Anthropic have keys");
    // Covers builds where the assertion is compiled out: the caller gets an error and nothing is
    // written.
    if (!quelboAssistantProviderRequiresAPIKey(provider))
        return QtFuture::makeReadyFuture(R(std::unexpected(storeError(QuelboSecretStoreError::refused))));
    // Writing replaces the secret of the same service and account.
    return QuelboFuture::then(QuelboSecretStore::write(service_, quelboAssistantProviderIDRaw(provider), key.toUtf8()), [service = service_, provider](const QuelboSecretStore::WriteResult &written) -> R {
        if (!written)
            return std::unexpected(storeError(written.error()));
        // Announced only once the store has confirmed the write, so listeners that ask again find
        // the new key. The service is copied into the lambda because this object may be gone by
        // then.
        QuelboAssistantCredentialChanges::instance().announce(service, provider);
        return {};
    });
}

QFuture<QuelboAssistantCredentialStore::Result<void>>
QuelboAssistantCredentialStore::deleteAPIKey(QuelboAssistantProviderID provider) const
{
    using R = Result<void>;
    if (!quelboAssistantProviderRequiresAPIKey(provider))
        return QtFuture::makeReadyFuture(R());
    return QuelboFuture::then(QuelboSecretStore::remove(service_, quelboAssistantProviderIDRaw(provider)), [service = service_, provider](const QuelboSecretStore::WriteResult &removed) -> R {
        // A key that was already absent counts as deleted and is announced like any other removal,
        // so deleting twice succeeds.
        if (!removed && removed.error() != QuelboSecretStoreError::notFound)
            return std::unexpected(storeError(removed.error()));
        QuelboAssistantCredentialChanges::instance().announce(service, provider);
        return {};
    });
}
