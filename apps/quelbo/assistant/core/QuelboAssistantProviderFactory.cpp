/*
 * Maps an identifier to a newly made provider that the caller owns. The local and on-device
 * services are built directly, while the cloud services share one class and differ by the
 * identifier and by a key reader bound to it.
 */
#include "QuelboAssistantProviderFactory.h"
#include "libs/utilities/QuelboFuture.h"

#include "QuelboOnDeviceAssistantProvider.h"
#include "QuelboCloudAssistantProvider.h"
#include "QuelboOllamaAssistantProvider.h"

std::unique_ptr<QuelboAssistantProvider> makeAssistantProvider(QuelboAssistantProviderID provider,
                                                                const QuelboAssistantCredentialStore &store)
{
    switch (provider) {
    case QuelboAssistantProviderID::ollama:
        return std::make_unique<QuelboOllamaAssistantProvider>(QuelboOllamaClient::localServerURL());
    case QuelboAssistantProviderID::appleIntelligence:
        return std::make_unique<QuelboOnDeviceAssistantProvider>();
    case QuelboAssistantProviderID::gemini:
    case QuelboAssistantProviderID::anthropic:
        break;
    }
    // The store is captured by value because the reader outlives this call, and with it perhaps
    // the caller's reference.
    const auto apiKey = [store, provider]() {
        return QuelboFuture::then(
            store.apiKey(provider), [](const QuelboAssistantCredentialStore::Result<std::optional<QString>> &key)
                -> QuelboAssistantResult<std::optional<QString>> {
                // A failed read stays an error, whereas a successful read that found no key passes
                // on as an empty optional.
                if (!key)
                    return std::unexpected(key.error());
                return *key;
            });
    };
    return std::make_unique<QuelboCloudAssistantProvider>(provider, apiKey);
}
