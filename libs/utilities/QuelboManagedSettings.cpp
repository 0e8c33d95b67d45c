#include "QuelboManagedSettings.h"

#include "libs/platform/QuelboSettingsStore.h"

std::optional<QJsonObject> QuelboManagedSettings::managedConfiguration()
{
    const QJsonValue value = QuelboSettingsStore::standard().value(QStringLiteral("com.apple.configuration.managed"));
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

bool QuelboManagedSettings::isManaged()
{
    const std::optional<QJsonObject> configuration = managedConfiguration();
    return configuration && !configuration->isEmpty() && configuration->contains(QStringLiteral("serverURL"));
}
