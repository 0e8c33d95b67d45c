#pragma once

#include "libs/utilities/QuelboJson.h"
#include "apps/quelbo/project/QuelboProjectConfigurationError.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"

struct QuelboProject;

// The project's own settings file, .quelbo/project.json: read, never written.
// This is the one reader of that file; the project store applies its result.
struct QuelboProjectConfiguration {
    struct PythonSettings {
        std::optional<QString> requires_;
        QString environment;
        static std::expected<PythonSettings, QuelboJsonError> fromJson(const QJsonObject &object);
        QJsonObject toJson() const;
        bool operator==(const PythonSettings &) const = default;
    };
    struct ProjectMetadata {
        QString id;
        QString name;
        PythonSettings python;
        QStringList sourceRoots;
        QStringList testRoots;
        static std::expected<ProjectMetadata, QuelboJsonError> fromJson(const QJsonObject &object);
        QJsonObject toJson() const;
        bool operator==(const ProjectMetadata &) const = default;
    };
    struct RunConfiguration {
        QString id;
        QString name;
        std::optional<QString> script;
        std::optional<QString> module;
        QString workingDirectory;
        QStringList arguments;
        static std::expected<RunConfiguration, QuelboJsonError> fromJson(const QJsonObject &object);
        QJsonObject toJson() const;
        bool operator==(const RunConfiguration &) const = default;
    };
    struct ToolSettings {
        bool languageServer = true;
        static std::expected<ToolSettings, QuelboJsonError> fromJson(const QJsonObject &object);
        QJsonObject toJson() const;
        bool operator==(const ToolSettings &) const = default;
    };

    int schemaVersion = 1;
    ProjectMetadata project;
    QList<RunConfiguration> runConfigurations;
    ToolSettings tools;

    static std::expected<QuelboProjectConfiguration, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const QuelboProjectConfiguration &) const = default;

    // <root>/.quelbo/project.json
    static QString filePath(const QString &root);
    static bool exists(const QString &root);

    // Reads, decodes and checks the file (schema, then every relative path),
    // all before anything is applied. Nothing when the file does not exist.
    static std::expected<std::optional<QuelboProjectConfiguration>, QuelboProjectConfigurationError> load(const QString &root);
    // Decodes bytes and checks schema and paths.
    static std::expected<QuelboProjectConfiguration, QuelboProjectConfigurationError> read(const QByteArray &bytes);

    // Schema version and relative paths, in the order source roots, test
    // roots, environment, then each run entry's script and working directory.
    std::expected<void, QuelboProjectConfigurationError> validate() const;

    // Empty, starting with "/" or "~", or with a ".." component (empty
    // components kept) is rejected.
    static std::expected<void, QuelboProjectConfigurationError> validateRelativePath(const QString &path);
    // "." is the root; anything else must end up strictly inside the root.
    static std::expected<QString, QuelboProjectConfigurationError> resolveConfigurationPath(const QString &path,
                                                                                           const QString &root);
    // One run entry as a run configuration, keeping the environment variables
    // of the stored configuration with the same identifier.
    static std::expected<QuelboRunConfiguration, QuelboProjectConfigurationError>
    runConfiguration(const RunConfiguration &entry, const std::optional<QuelboRunConfiguration> &existing,
                     const QString &root);

    // Applies a checked configuration to a project record: the language
    // server switch, then each run entry in file order, replacing the first
    // stored configuration with its identifier or appended. An entry whose
    // paths do not resolve inside the root stops the application there;
    // what was applied before it stays.
    std::expected<void, QuelboProjectConfigurationError> apply(QuelboProject &project, const QString &root) const;
};
