#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The detected layout of a project folder, filled only by scan(). The scan
// only reads: manifests are read line by line with small forgiving readers
// (never as full TOML, INI or YAML), whatever cannot be read counts as absent,
// and the walk is bounded. It keeps no state and touches no Qt object with
// thread affinity, so it may run on any thread.
struct QuelboProjectStructure {
    std::optional<QString> pyprojectPath;
    std::optional<QString> requirementsPath;
    QStringList requirementFilePaths;
    std::optional<QString> setupPath;
    std::optional<QString> pixiPath;
    std::optional<QString> lockfilePath;
    QString dependencyToolName;
    std::optional<QString> dependencyToolSource;
    QString buildBackendName;
    std::optional<QString> buildBackendSource;
    std::optional<QString> testsPath;
    std::optional<QString> sourcePath;
    std::optional<QString> gitPath;
    std::optional<QString> gitBranchName;
    std::optional<QString> entryPointPath;
    QStringList manifestScriptNames;
    QStringList packageNames;
    QStringList frameworkNames;
    QStringList localVirtualEnvironmentPaths;
    QStringList environmentFilePaths;
    QStringList taskRunnerNames;
    QStringList taskRunnerPaths;
    std::optional<QString> pytestConfigPath;
    std::optional<QString> ruffConfigPath;
    std::optional<QString> mypyConfigPath;
    std::optional<QString> blackConfigPath;
    std::optional<QString> isortConfigPath;
    std::optional<QString> pyrightConfigPath;
    std::optional<QString> coverageConfigPath;
    std::optional<QString> preCommitConfigPath;
    int topLevelPythonFileCount = 0;
    int pythonFileCount = 0;
    int testFileCount = 0;
    int notebookFileCount = 0;
    QStringList testFrameworkNames;
    bool fileScanLimitReached = false;
    QStringList declaredDependencies;
    QStringList dependencyGroupNames;
    QStringList dependencyGroupDependencies;
    std::optional<QString> requiredPythonVersion;
    std::optional<QString> pythonVersionHint;
    std::optional<QString> pythonVersionHintSource;

    bool operator==(const QuelboProjectStructure &) const = default;
    // Every field under its own name; absent optionals left out.
    QJsonObject toJson() const;

    // The layout of the folder at `root`, read from its files.
    static QuelboProjectStructure scan(const QString &root);
};
