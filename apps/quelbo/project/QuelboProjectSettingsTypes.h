#pragma once

#include "apps/quelbo/project/QuelboInterpreterMode.h"
#include "apps/quelbo/project/QuelboProjectToolStatus.h"
#include "apps/quelbo/project/QuelboPythonRequirementStatus.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"

// The records of the project settings sheet.

enum class QuelboProjectSettingsSection { interpreter, run, tasks, editor };

// What the sheet shows of the Helper and the project environment.
struct QuelboProjectSettingsHelperStatus {
    bool available = false;
    std::optional<QString> version;
    std::optional<QString> virtualEnvironmentPath;
    bool virtualEnvironmentExists = false;
    std::optional<QuelboProjectToolStatus> projectToolStatus;
    std::optional<QString> activePythonVersion;
    std::optional<QString> activeInterpreterPath;
    std::optional<QuelboPythonRequirementStatus> pythonRequirementStatus;
    bool operator==(const QuelboProjectSettingsHelperStatus &) const = default;
};

// What the sheet hands back on save.
struct QuelboProjectSettingsResult {
    QuelboInterpreterMode interpreterMode = QuelboInterpreterMode::embedded;
    QString customInterpreterPath;
    QString terminalWorkingDirectoryPath;
    bool languageServerEnabled = true;
    QList<QuelboRunConfiguration> runConfigurations;
    QString activeRunConfigurationID;
    QMap<QString, QStringList> projectTaskArguments;
    // What the user changed in the sheet; what is left as it was is not
    // written (the record may have changed meanwhile, and a detected entry
    // point the sheet showed is not the user's choice of run target).
    bool interpreterChanged = true;
    bool runConfigurationsChanged = true;
    bool operator==(const QuelboProjectSettingsResult &) const = default;
};
