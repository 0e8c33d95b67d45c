#pragma once

#include <QJsonObject>

#include <optional>

// The managed configuration that a device-management service puts into the
// user defaults under "com.apple.configuration.managed"; read afresh each time.
class QuelboManagedSettings {
public:
    // The configuration object, absent when the defaults hold no object there.
    static std::optional<QJsonObject> managedConfiguration();
    // True when the configuration exists, is not empty and has "serverURL".
    static bool isManaged();
};
