#pragma once

#include "libs/utilities/QuelboJson.h"

// One saved run configuration of a project. "current-editor" names the
// configuration of the file open in the editor.
struct QuelboRunConfiguration {
    QString id;
    QString name;
    std::optional<QString> scriptPath;
    std::optional<QString> scriptRelativePath;
    std::optional<QString> moduleName;
    std::optional<QString> workingDirectoryPath;
    QStringList arguments;
    QMap<QString, QString> environmentVariables;

    QString displayName() const;
    // A module run ("python -m flask …"), whatever script it names beside.
    bool runsModule() const;
    // What it runs, as the user reads it: "python -m flask --app app run" for
    // a module, else the script's project path, else its name.
    QString targetText() const;
    // "streamlit" runs as "run <script>" before the saved arguments.
    QStringList effectiveArguments() const;
    QString environmentSummary() const;
    QString detailText(bool isDetectedEntryPoint, const std::optional<QString> &defaultWorkingDirectory,
                       bool showsFullEnvironment) const;

    static std::expected<QuelboRunConfiguration, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const QuelboRunConfiguration &) const = default;
};
