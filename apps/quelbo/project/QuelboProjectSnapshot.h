#pragma once

#include "apps/quelbo/project/QuelboDependencyStatus.h"
#include "apps/quelbo/project/QuelboInterpreterMode.h"
#include "apps/quelbo/project/QuelboPackageManagerState.h"
#include "apps/quelbo/project/QuelboProjectAccessPresentation.h"
#include "apps/quelbo/project/QuelboProjectHealth.h"
#include "apps/quelbo/project/QuelboProjectStructure.h"
#include "apps/quelbo/project/QuelboProjectTaskRecord.h"
#include "apps/quelbo/project/QuelboProjectToolStatus.h"
#include "apps/quelbo/project/QuelboPythonRequirementStatus.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"

#include <QMetaType>

// What the project views show of the active project at one moment. A value:
// later changes to the record, the folder or the Helper do not reach it.
struct QuelboProjectSnapshot {
    QString projectName;
    std::optional<QString> projectPath;
    QuelboProjectAccessStatus projectAccessStatus = QuelboProjectAccessStatus::none;
    std::optional<QuelboProjectStructure> structure;
    QuelboProjectHealth health;
    std::optional<QuelboDependencyStatus> dependencyStatus;
    std::optional<QuelboPythonRequirementStatus> pythonRequirementStatus;
    QuelboInterpreterMode interpreterMode = QuelboInterpreterMode::embedded;
    // The mode the project record asks for; `interpreterMode` falls back to
    // the embedded runtime while the Helper is away.
    QuelboInterpreterMode configuredInterpreterMode = QuelboInterpreterMode::embedded;
    QString interpreterPath;
    std::optional<QString> interpreterWarning;
    QString pythonVersion;
    QString helperStatus;
    bool helperAvailable = false;
    std::optional<QString> helperVersion;
    std::optional<QString> virtualEnvironmentPath;
    bool virtualEnvironmentExists = false;
    std::optional<QString> terminalWorkingDirectoryPath;
    QMap<QString, QString> runEnvironmentVariables;
    qint64 packageCount = 0;
    bool packagesInspected = false;
    QuelboPackageManagerState packageManagerState;
    QuelboProjectToolStatus projectToolStatus;
    bool languageServerEnabled = true;
    QStringList languageCompletionWords;
    bool canCreateVirtualEnvironment = false;
    bool canInstallProjectDependencies = false;
    std::optional<QString> dependencyInstallDisplayName;
    std::optional<QuelboRunConfiguration> selectedRunConfiguration;
    bool selectedRunConfigurationIsDetected = false;
    std::optional<QuelboProjectTaskRecord> lastTaskResult;
    QMap<QString, QStringList> projectTaskArguments;
};

Q_DECLARE_METATYPE(QuelboProjectSnapshot)
