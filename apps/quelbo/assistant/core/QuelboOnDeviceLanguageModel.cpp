#include "QuelboOnDeviceLanguageModel.h"

namespace {

class QuelboNoOnDeviceModel final : public QuelboOnDeviceLanguageModel {
public:
    // The system version is not what stands in the way here: the machine
    // has no on-device model at all.
    bool systemSupportsModel() const override { return true; }
    Availability availability() const override { return Availability::deviceNotEligible; }
    QFuture<QuelboAssistantResult<void>> streamResponse(const std::optional<QString> &, const QString &,
                                                        SnapshotHandler) override
    {
        return QtFuture::makeReadyFuture(QuelboAssistantResult<void>(std::unexpected(QuelboAssistantFailure(
            QuelboAssistantProviderError::appleIntelligenceUnavailable(
                quelboNoOnDeviceModelReason())))));
    }
};

} // namespace

QString quelboNoOnDeviceModelReason()
{
    return QStringLiteral("This computer has no on-device model that Quelbo can use.");
}

std::shared_ptr<QuelboOnDeviceLanguageModel> quelboSystemLanguageModel()
{
    return std::make_shared<QuelboNoOnDeviceModel>();
}
