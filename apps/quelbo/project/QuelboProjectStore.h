#pragma once

#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"
#include "apps/quelbo/project/QuelboProject.h"
#include "apps/quelbo/project/QuelboProjectAccessPresentation.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"

#include <QJsonObject>
#include <QFuture>
#include <QObject>

#include <expected>
#include <functional>

// Keeps the record of the project active in it and that record on disk: the
// workspace document in the project instance's folder under Application
// Support, and (process-wide instance only) the legacy user-defaults copies.
// Lives on the main thread; no operation reports an error, failures fall back
// to the next source or leave the stored copy as it was.
//
// Paths are local file-system paths, standardized (no "." or ".." parts).
class QuelboProjectStore final : public QObject {
    Q_OBJECT
public:
    static inline const QString defaultsKey = QStringLiteral("Quelbo.ProjectModel");
    static inline const QString projectDefaultsKeyPrefix = QStringLiteral("Quelbo.ProjectModel.");
    static inline const QString interpreterModeExplicitDefaultsKey =
        QStringLiteral("Quelbo.ProjectModel.InterpreterModeExplicit");
    static inline const QString currentEditorID = QStringLiteral("current-editor");
    static inline const QString detectedEntryPointID = QStringLiteral("detected-entry-point");

    // The process-wide instance (no folder, writes the legacy copies).
    static QuelboProjectStore &shared();

    explicit QuelboProjectStore(const std::optional<QString> &projectPath = std::nullopt,
                                bool persistsLegacyDefaults = false, QObject *parent = nullptr);

    // The active record. Owners may change its fields directly and then call
    // save().
    QuelboProject project;

    bool persistsLegacyDefaults() const { return persistsLegacyDefaults_; }
    // The workspace.json of the active project, once its instance is known.
    std::optional<QString> activeWorkspaceURL() const { return activeWorkspaceURL_; }

    // The Helper's own folder; its presence makes a new project with a .venv
    // use the Helper's environment.
    static QString helperSupportDirectoryURL();

    // ---- Record and persistence -------------------------------------------
    void save();
    // Makes `record` the active record and saves it, but only once its
    // workspace file is written: a folder that refuses the write, or a full
    // disk, leaves the record in hand and on disk as it was, and the reason
    // comes back as the user reads it.
    std::expected<void, QString> saveRecord(const QuelboProject &record);
    void setActiveProject(const std::optional<QString> &rootPath);
    void load(const QString &rootPath, const QString &bookmarkID);
    std::optional<QString> projectRootURL();
    QuelboProjectAccessStatus projectAccessStatus() const;
    std::optional<QString> validatedCustomInterpreterPath() const;
    QStringList projectTaskArguments(QuelboProjectTask task) const;
    void setProjectTaskArguments(const QMap<QString, QStringList> &arguments);
    void setTerminalWorkingDirectory(const std::optional<QString> &path);
    void updateAnalyzeResult(const QList<QuelboProjectDiagnostic> &diagnostics);
    void linkCloudService(const QuelboCloudServiceLink &link);
    void removeCloudServiceLink(const QString &id);

    // ---- Project configuration file (.quelbo/project.json) ------------------
    // Applies the file to the record (language server, run entries); a broken
    // file is logged once and otherwise ignored. Does not save.
    void applyProjectConfiguration(const QString &root);
    static bool projectConfigurationExists(const QString &root);

    // ---- Run configurations -----------------------------------------------
    std::optional<QuelboRunConfiguration> selectedRunConfiguration() const;
    bool selectRunConfiguration(const QString &id);
    void adoptRunConfiguration(const std::optional<QuelboRunConfiguration> &configuration,
                               const std::optional<QString> &workingDirectory, const QStringList &arguments,
                               const QMap<QString, QString> &environmentVariables);
    QList<QuelboRunConfiguration> availableRunConfigurations();
    // The same with the folder scan on a worker thread; the list arrives in
    // availableRunConfigurationsReady on the main thread.
    void refreshAvailableRunConfigurations();
    // The configuration of the file open in the editor; stores nothing.
    QuelboRunConfiguration currentEditorRunConfiguration(const std::optional<QString> &filePath,
                                                         const QString &displayName);
    void setRunConfigurations(const QList<QuelboRunConfiguration> &configurations, const QString &selectedID);
    static std::optional<QString> projectRelativePath(const QString &filePath, const std::optional<QString> &root);

    // ---- Requirement checks -----------------------------------------------
    // pyproject.toml asks for "[tool.quelbo]" with "requires-helper = true".
    static bool projectRequiresHelper(const QString &root);

    // ---- Entry point ------------------------------------------------------
    enum class ApplicationFramework { fastAPI, flask, celery };
    static std::optional<QuelboRunConfiguration> detectedEntryPointConfiguration(const std::optional<QString> &root,
                                                                                 const QuelboProjectStructure *structure);
    static std::optional<QString> applicationReference(const QString &filePath, const QString &root,
                                                       const std::optional<QString> &sourcePath,
                                                       ApplicationFramework framework);
    static std::optional<QString> moduleName(const QString &filePath, const QString &root,
                                             const std::optional<QString> &sourcePath);
    static std::optional<QString> moduleNameForRelativePath(const QString &relativePath);
    static QMap<QString, QString> detectedEnvironmentVariables(const QString &root,
                                                               const std::optional<QString> &sourcePath);

    // ---- Snapshot and health ----------------------------------------------
    // What the embedded interpreter reports, asked only when the project uses
    // it. The runtime sits above this library and gives it with each snapshot
    // (QuelboEmbeddedPython::projectStoreRuntime()), so nothing has to be set at launch.
    struct EmbeddedRuntime {
        std::function<QStringList()> installedPackages;
        std::function<QString()> pythonVersionText;
    };

    using HelperStatus = QuelboHelperWire::HelperStatus;
    using ProjectEnvironment = QuelboHelperWire::ProjectEnvironment;
    // Built on the calling thread, scanning the folder there.
    QuelboProjectSnapshot snapshot(const std::optional<HelperStatus> &status,
                                   const std::optional<ProjectEnvironment> &environment,
                                   const EmbeddedRuntime &embedded);
    // The same built on the project pool, the folder scan included; the
    // record and the embedded interpreter's facts are read now, on the
    // calling (main) thread.
    QFuture<QuelboProjectSnapshot> snapshotInBackground(const std::optional<HelperStatus> &status,
                                                        const std::optional<ProjectEnvironment> &environment,
                                                        const EmbeddedRuntime &embedded);
    // The same with the folder scan on a worker thread; snapshotReady is
    // emitted on the main thread. Returns the request's generation; a newer
    // request supersedes an older one still running.
    quint64 refreshSnapshot(const std::optional<HelperStatus> &status,
                            const std::optional<ProjectEnvironment> &environment, const EmbeddedRuntime &embedded);
    QuelboInterpreterMode effectiveInterpreterMode(bool helperUsable) const;
    static QStringList languageCompletionWords(const QuelboProjectStructure *structure,
                                               const QStringList &installedPackages, bool enabled);

    struct HealthInputs {
        std::optional<QString> root;
        const QuelboProjectStructure *structure = nullptr;
        QuelboInterpreterMode configuredMode = QuelboInterpreterMode::embedded;
        bool helperAvailable = false;
        bool environmentExists = false;
        std::optional<QString> interpreterWarning;
        QuelboProjectAccessStatus accessStatus = QuelboProjectAccessStatus::none;
        std::optional<QString> terminalWorkingDirectory;
        std::optional<QuelboRunConfiguration> runConfiguration;
        std::optional<QuelboDependencyStatus> dependencyStatus;
        std::optional<QuelboPythonRequirementStatus> pythonRequirementStatus;
    };
    QuelboProjectHealth evaluateHealth(const HealthInputs &inputs) const;

    // ---- Type checker report ----------------------------------------------
    QList<QuelboProjectDiagnostic> pyrightDiagnostics(QuelboProjectTask task, const std::optional<QString> &standardOutput,
                                                      const std::optional<QString> &standardError);

Q_SIGNALS:
    void changed();
    void snapshotReady(const QuelboProjectSnapshot &snapshot);
    void availableRunConfigurationsReady(const QList<QuelboRunConfiguration> &configurations);

private:
    struct SnapshotInputs;
    SnapshotInputs gatherSnapshotInputs(const std::optional<HelperStatus> &status,
                                        const std::optional<ProjectEnvironment> &environment,
                                        const EmbeddedRuntime &embedded);
    static QuelboProjectSnapshot buildSnapshot(const SnapshotInputs &inputs);
    static QuelboProjectHealth evaluateHealth(const HealthInputs &inputs, const std::optional<QString> &customPath);
    static QList<QuelboRunConfiguration> withDetectedEntryPoint(QList<QuelboRunConfiguration> list,
                                                                const std::optional<QString> &root);

    bool persistsLegacyDefaults_ = false;
    std::optional<QString> activeWorkspaceURL_;
    // The record as this store last read it from, or wrote it to, the
    // workspace file: a store with no change of its own never writes its
    // copy over what another store of the same project saved meanwhile.
    std::optional<QJsonObject> recordOnDisk_;
    quint64 snapshotGeneration_ = 0;
    quint64 runListGeneration_ = 0;
};

// The task output a record keeps: trimmed, and only its last 4000 characters
// (after "...\n") when longer.
std::optional<QString> trimmedTaskOutputPreview(const std::optional<QString> &text);
