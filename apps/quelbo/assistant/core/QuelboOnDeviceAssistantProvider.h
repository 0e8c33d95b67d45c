#pragma once

#include "QuelboAssistantProvider.h"
#include "QuelboOnDeviceLanguageModel.h"

#include <memory>
#include <optional>

// The provider for the system's on-device language model: one model, no
// network and no key; the whole conversation becomes one set of
// instructions and one prompt for a fresh model conversation.
class QuelboOnDeviceAssistantProvider final : public QuelboAssistantProvider {
public:
    explicit QuelboOnDeviceAssistantProvider(
        std::shared_ptr<QuelboOnDeviceLanguageModel> model = quelboSystemLanguageModel());

    static QString modelName() { return QStringLiteral("On-Device Model"); }

    QuelboAssistantProviderID providerID() const override { return QuelboAssistantProviderID::appleIntelligence; }

    QFuture<QuelboAssistantResult<QStringList>> availableModels() override;
    // `model` is ignored: there is only one.
    QFuture<QuelboAssistantResult<void>> stream(const QList<QuelboAssistantMessage> &messages, const QString &model,
                                                DeltaHandler onDelta) override;

    // Fails with the reason when the model cannot be used.
    std::expected<void, QuelboAssistantProviderError> checkAvailability() const;

    // The contents of the system messages joined by a blank line; none when empty.
    static std::optional<QString> instructions(const QList<QuelboAssistantMessage> &messages);
    // The other messages as transcript entries joined by a blank line.
    static QString prompt(const QList<QuelboAssistantMessage> &messages);
    static QString transcriptEntry(const QuelboAssistantMessage &message);

private:
    std::expected<void, QuelboAssistantProviderError> checkUsable() const;

    std::shared_ptr<QuelboOnDeviceLanguageModel> model_;
};
