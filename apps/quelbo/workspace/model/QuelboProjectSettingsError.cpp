#include "QuelboProjectSettingsError.h"

QuelboProjectSettingsError QuelboProjectSettingsError::helperNotRunning()
{
    return {QStringLiteral("QuelboProjectSettings"), 2,
            QStringLiteral("Start Quelbo Helper before installing project editor tools."), std::nullopt};
}

QuelboProjectSettingsError QuelboProjectSettingsError::folderNotTrusted()
{
    return {QStringLiteral("QuelboProjectSettings"), 3,
            QStringLiteral("The project folder came with its own .venv and is not trusted yet. Trust the folder when Quelbo "
                           "asks, or choose a custom interpreter."),
            std::nullopt};
}

QuelboProjectSettingsError QuelboProjectSettingsError::helper(const QuelboExternalHelperError &error)
{
    return {QStringLiteral("QuelboExternalHelperClient"), static_cast<int>(error.code),
            quelboExternalHelperErrorMessage(error), error};
}
