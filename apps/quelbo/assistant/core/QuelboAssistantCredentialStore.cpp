#include "QuelboAssistantCredentialStore.h"

#include "libs/platform/QuelboSecretStore.h"

#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QuelboAssistantCredentialError storeError(QuelboSecretStoreError error)
{
    return QuelboAssistantCredentialError::keychain(static_cast<qint32>(error), quelboSecretStoreMessage(error));
}

} // namespace

QuelboAssistantCredentialStore::QuelboAssistantCredentialStore(QString service) : service_(std::move(service)) {}

// The Secret Service answers through the main thread's event loop: each call
// waits for it on a worker, so the caller's thread never blocks.
QFuture<QuelboAssistantCredentialStore::Result<std::optional<QString>>>
QuelboAssistantCredentialStore::apiKey(QuelboAssistantProviderID provider) const
{
    using R = Result<std::optional<QString>>;
    if (!quelboAssistantProviderRequiresAPIKey(provider))
        return QtFuture::makeReadyFuture(R(std::nullopt));
    return QtConcurrent::run([service = service_, account = quelboAssistantProviderIDRaw(provider)]() -> R {
        const auto secret = QuelboSecretStore::read(service, account);
        if (!secret) {
            if (secret.error() == QuelboSecretStoreError::notFound)
                return std::nullopt;
            return std::unexpected(storeError(secret.error()));
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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
    if (!quelboAssistantProviderRequiresAPIKey(provider))
        return QtFuture::makeReadyFuture(R(std::unexpected(storeError(QuelboSecretStoreError::refused))));
    return QtConcurrent::run([service = service_, account = quelboAssistantProviderIDRaw(provider), bytes = key.toUtf8()]() -> R {
        // Writing replaces the secret of the same service and account.
        if (auto written = QuelboSecretStore::write(service, account, bytes); !written)
            return std::unexpected(storeError(written.error()));
        return {};
    });
}

QFuture<QuelboAssistantCredentialStore::Result<void>>
QuelboAssistantCredentialStore::deleteAPIKey(QuelboAssistantProviderID provider) const
{
    using R = Result<void>;
    if (!quelboAssistantProviderRequiresAPIKey(provider))
        return QtFuture::makeReadyFuture(R());
    return QtConcurrent::run([service = service_, account = quelboAssistantProviderIDRaw(provider)]() -> R {
        const auto removed = QuelboSecretStore::remove(service, account);
        if (!removed && removed.error() != QuelboSecretStoreError::notFound)
            return std::unexpected(storeError(removed.error()));
        return {};
    });
}
