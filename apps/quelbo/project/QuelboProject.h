#pragma once

#include "apps/quelbo/project/QuelboCloudServiceLink.h"
#include "apps/quelbo/project/QuelboInterpreterMode.h"
#include "apps/quelbo/project/QuelboPackageManagerState.h"
#include "apps/quelbo/project/QuelboProjectTaskRecord.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"

// What the system keeps about one project folder apart from its own files.
// Every key may be missing, so records written by older versions load.
struct QuelboProject {
    std::optional<QString> rootPath;
    std::optional<QString> rootBookmarkID;
    QuelboInterpreterMode interpreterMode = QuelboInterpreterMode::embedded;
    std::optional<QString> customInterpreterPath;
    std::optional<QString> virtualEnvironmentPath;
    std::optional<QString> lastRunConfigurationID;
    QList<QuelboRunConfiguration> runConfigurations;
    QuelboPackageManagerState packageManagerState;
    std::optional<QString> terminalWorkingDirectoryPath;
    bool languageServerEnabled = true;
    std::optional<QuelboProjectTaskRecord> lastTaskResult;
    QMap<QString, QStringList> projectTaskArguments;
    QList<QuelboCloudServiceLink> cloudServiceLinks;

    static QuelboProject defaultProject() { return {}; }

    static std::expected<QuelboProject, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const QuelboProject &) const = default;
};
