#pragma once

#include "libs/utilities/QuelboJson.h"

// The Helper's description of a project environment (the reply of
// "v1/project/environment" and "v1/project/ensure-venv"), as far as the project
// model reads it.
struct QuelboProjectEnvironmentReply {
    std::optional<QString> virtualEnvironment;
    QString pythonExecutable;
    bool venvExists = false;
    std::optional<QString> pythonVersion;
    std::optional<QStringList> installedPackages;
    std::optional<QMap<QString, QString>> runEnvironmentVariables;

    static std::expected<QuelboProjectEnvironmentReply, QuelboJsonError> fromJson(const QJsonObject &object);
    bool operator==(const QuelboProjectEnvironmentReply &) const = default;
};
