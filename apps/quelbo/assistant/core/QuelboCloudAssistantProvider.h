#pragma once

#include "QuelboAssistantProvider.h"
#include "QuelboAssistantSession.h"

#include <QFuture>
#include <QUrl>

#include <functional>
#include <optional>

// The provider for Anthropic's Messages API and Google's Gemini API: one
// request per call, the key read afresh each time, the reply streamed as
// server-sent events.
class QuelboCloudAssistantProvider final : public QuelboAssistantProvider {
public:
    // Yields the stored key or none; its failure ends the operation unchanged.
    using APIKeyProvider = std::function<QFuture<QuelboAssistantResult<std::optional<QString>>>()>;

    // `providerID` is gemini or anthropic.
    QuelboCloudAssistantProvider(QuelboAssistantProviderID providerID, APIKeyProvider apiKeyProvider,
                                 QuelboAssistantSessionPtr session = makeQuelboAssistantSession());
    // Tests only: the service played at another address.
    QuelboCloudAssistantProvider(QuelboAssistantProviderID providerID, APIKeyProvider apiKeyProvider,
                                 QuelboAssistantSessionPtr session, QUrl baseURL);

    // The service's own address (HTTPS).
    static QUrl defaultBaseURL(QuelboAssistantProviderID providerID);

    QuelboAssistantProviderID providerID() const override { return providerID_; }
    const QuelboAssistantSessionPtr &session() const { return session_; }

    QFuture<QuelboAssistantResult<QStringList>> availableModels() override;
    QFuture<QuelboAssistantResult<void>> stream(const QList<QuelboAssistantMessage> &messages, const QString &model,
                                                DeltaHandler onDelta) override;

private:
    QuelboAssistantProviderID providerID_;
    APIKeyProvider apiKeyProvider_;
    QuelboAssistantSessionPtr session_;
    QUrl baseURL_;
};
