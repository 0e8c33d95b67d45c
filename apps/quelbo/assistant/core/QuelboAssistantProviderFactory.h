#pragma once

#include "QuelboAssistantCredentialStore.h"
#include "QuelboAssistantProvider.h"

#include <memory>

// A new provider for an identifier: Ollama on the loopback server, the
// on-device model, or a cloud service whose key is read afresh from `store`
// at the start of every operation. Every call makes a new provider with its
// own HTTP client; they share only the store. Call it on the main thread.
std::unique_ptr<QuelboAssistantProvider> makeAssistantProvider(QuelboAssistantProviderID provider,
                                                                const QuelboAssistantCredentialStore &store);
