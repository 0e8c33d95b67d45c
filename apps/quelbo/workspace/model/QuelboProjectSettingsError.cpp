/*
 * Builds the errors of the settings sheet: its own refusals carry a fixed code and no Helper
 * error, while a Helper failure keeps its code, message and whole error.
 */
#include "QuelboProjectSettingsError.h"

QuelboProjectSettingsError QuelboProjectSettingsError::helperNotRunning()
{
    return {QStringLiteral("QuelboProjectSettings"), 2,
            QStringLiteral("Start Quelbo Helper before installing project editor tools."), std::nullopt};
}

QuelboProjectSettingsError QuelboProjectSettingsError::folderNotTrusted()
{
    return {QStringLiteral("QuelboProjectSettings"), 3,
            QStringLiteral("The editor tools were not installed: the project folder is not trusted. Trust the folder when "
                           "Quelbo asks, or choose a custom interpreter."),
            std::nullopt};
}

QuelboProjectSettingsError QuelboProjectSettingsError::helper(const QuelboExternalHelperError &error)
{
    // The separate domain keeps a Helper code of 2 distinct from the sheet's own code 2.
    return {QStringLiteral("QuelboExternalHelperClient"), static_cast<int>(error.code),
            quelboExternalHelperErrorMessage(error), error};
}
