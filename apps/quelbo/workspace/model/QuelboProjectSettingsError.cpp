#include "QuelboProjectSettingsError.h"

QuelboProjectSettingsError QuelboProjectSettingsError::helperNotRunning()
{
    return {QStringLiteral("QuelboProjectSettings"), 2,
            QStringLiteral("Start Quelbo Helper before installing project editor tools."), std::nullopt};
}

QuelboProjectSettingsError QuelboProjectSettingsError::helper(const QuelboExternalHelperError &error)
{
    return {QStringLiteral("QuelboExternalHelperClient"), static_cast<int>(error.code),
            quelboExternalHelperErrorMessage(error), error};
}
