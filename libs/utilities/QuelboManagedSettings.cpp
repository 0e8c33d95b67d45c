#include "QuelboManagedSettings.h"

#include "libs/platform/QuelboSettingsStore.h"

std::optional<QJsonObject> ZoMDMUtility::managedConfiguration()
{
    const QJsonValue value = QuelboUserDefaults::standard().value(QStringLiteral("com.apple.configuration.managed"));
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

bool ZoMDMUtility::isMDMManaged()
{
    const std::optional<QJsonObject> configuration = managedConfiguration();
    return configuration && !configuration->isEmpty() && configuration->contains(QStringLiteral("serverURL"));
}
