#pragma once

#include "QuelboAssistantProvider.h"
#include "QuelboOllamaClient.h"

// The provider for a local Ollama server: its installed models and its
// streaming chat (newline-delimited JSON).
class QuelboOllamaAssistantProvider final : public QuelboAssistantProvider {
public:
    explicit QuelboOllamaAssistantProvider(QUrl baseURL, QuelboAssistantSessionPtr session = makeQuelboAssistantSession());

    QuelboAssistantProviderID providerID() const override { return QuelboAssistantProviderID::ollama; }
    const QUrl &baseURL() const { return baseURL_; }
    const QuelboAssistantSessionPtr &session() const { return session_; }
    const QuelboOllamaClient &client() const { return client_; }

    // Names of the installed models, empty names left out.
    QFuture<QuelboAssistantResult<QStringList>> availableModels() override;
    QFuture<QuelboAssistantResult<void>> stream(const QList<QuelboAssistantMessage> &messages, const QString &model,
                                                DeltaHandler onDelta) override;

private:
    QUrl baseURL_;
    QuelboAssistantSessionPtr session_;
    QuelboOllamaClient client_;
};
