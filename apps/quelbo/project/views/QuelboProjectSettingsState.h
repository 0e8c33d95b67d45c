#pragma once

#include "apps/quelbo/project/QuelboProjectSettingsTypes.h"
#include "apps/quelbo/project/QuelboProjectTask.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct QuelboProject;
struct QuelboProjectSnapshot;

// The section names and their order in the dialog's switcher.
QString quelboProjectSettingsSectionRaw(QuelboProjectSettingsSection section);
QString quelboProjectSettingsSectionTitle(QuelboProjectSettingsSection section);
std::optional<QuelboProjectSettingsSection> quelboProjectSettingsSectionFromRaw(const QString &raw);
QList<QuelboProjectSettingsSection> quelboProjectSettingsSectionAllCases();

// The five tasks whose extra arguments the dialog edits, in its order.
QList<QuelboProjectTask> quelboProjectSettingsEditedTasks();

// Which run configuration the dialog shows as the active one, and what Save
// does with it.
struct QuelboProjectSettingsRunPresentation {
    std::optional<QuelboRunConfiguration> displayedRunConfiguration;
    QString name;
    QString source;
    QString detail;
    qsizetype count = 0;
    QString saveBehavior;

    static QuelboProjectSettingsRunPresentation make(const QuelboProject &project, const std::optional<QuelboRunConfiguration> &selected,
                                                     bool detected);
};

// What the dialog starts from: the project record's settings and what the
// snapshot last saw of the Helper and the environment.
struct QuelboProjectSettingsInitialState {
    QuelboInterpreterMode interpreterMode = QuelboInterpreterMode::embedded;
    QString customInterpreterPath;
    QString terminalWorkingDirectoryPath;
    bool languageServerEnabled = true;
    QList<QuelboRunConfiguration> runConfigurations;
    QString selectedRunConfigurationID;
    // The edit of the selected configuration.
    QString runConfigurationName;
    QString runScriptPath;
    // Runs `python -m runModuleName` with the arguments instead of the script.
    bool runsModule = false;
    QString runModuleName;
    QString runWorkingDirectoryPath;
    QString runArgumentsText;
    QString runEnvironmentText;
    // Extra arguments of the edited tasks, one shell-style line each.
    QMap<QuelboProjectTask, QString> taskArgumentsTexts;

    bool displayedHelperAvailable = false;
    std::optional<QString> displayedHelperVersion;
    std::optional<QString> displayedVirtualEnvironmentPath;
    bool displayedVirtualEnvironmentExists = false;
    // Why the window's last preparation of the .venv failed, when it did.
    std::optional<QString> displayedVirtualEnvironmentFailure;
    std::optional<QuelboProjectToolStatus> displayedProjectToolStatus;
    QString displayedActivePythonVersion;
    QString displayedActiveInterpreterPath;
    std::optional<QuelboPythonRequirementStatus> displayedPythonRequirementStatus;

    QString projectName;
    // The project folder; none when the window has no folder.
    std::optional<QString> projectRoot;

    // `virtualEnvironmentFailure`: why the window's last preparation of the
    // .venv failed (the packages side's environment failure).
    static QuelboProjectSettingsInitialState make(const QuelboProject &project, const QuelboProjectSnapshot &snapshot,
                                                  const std::optional<QString> &virtualEnvironmentFailure = std::nullopt);
};

// The dialog's private state: the edits, the section shown and the progress
// of the work it started.
struct QuelboProjectSettingsEditState : QuelboProjectSettingsInitialState {
    QuelboProjectSettingsSection selectedSection = QuelboProjectSettingsSection::interpreter;
    bool isRefreshingHelperStatus = false;
    bool isInstallingPyright = false;
    std::optional<QString> pyrightInstallationError;
    bool automaticPyrightInstallationAttempted = false;

    // What the sheet opened with, to tell the user's changes from the rest.
    std::shared_ptr<const QuelboProjectSettingsInitialState> opened;

    QuelboProjectSettingsEditState() = default;
    QuelboProjectSettingsEditState(const QuelboProjectSettingsInitialState &initial, QuelboProjectSettingsSection section);
};

// The rules of the settings dialog, on its state: the save checks, the run
// configuration list and what Save hands back.
namespace QuelboProjectSettingsRules {

// "Project Settings", or "Run/Debug Configurations" on the run section.
QString title(QuelboProjectSettingsSection section);
// Absent values read "Loading"; the edits are not touched.
void applyHelperStatus(QuelboProjectSettingsEditState &state, const QuelboProjectSettingsHelperStatus &status);
// The message of the first failing check; nothing when Save may go ahead.
std::optional<QString> saveValidationMessage(const QuelboProjectSettingsEditState &state);
// The selected configuration with the edited fields read back; nothing
// when no configuration has the selected id.
std::optional<QuelboRunConfiguration> editedConfiguration(const QuelboProjectSettingsEditState &state);
// Writes the edited fields back into the list.
void commit(QuelboProjectSettingsEditState &state);
// Fills the edited fields from the selected configuration.
void load(QuelboProjectSettingsEditState &state);
QString uniqueName(const QList<QuelboRunConfiguration> &configurations, const QString &base);

using IdMaker = std::function<QString()>;
// A fresh upper-case UUID.
QString newConfigurationID();
void select(QuelboProjectSettingsEditState &state, const QString &id);
void add(QuelboProjectSettingsEditState &state, const IdMaker &makeID = newConfigurationID);
void duplicate(QuelboProjectSettingsEditState &state, const QString &id, const IdMaker &makeID = newConfigurationID);
void remove(QuelboProjectSettingsEditState &state, const QString &id);

// What Save hands back, when the checks pass.
std::optional<QuelboProjectSettingsResult> result(const QuelboProjectSettingsEditState &state);

// The mode the editor tools are installed for: the project environment when
// the embedded runtime is chosen, which the state then switches to.
QuelboInterpreterMode prepareModeForPyright(QuelboProjectSettingsEditState &state);
// Changes whenever a fact that decides the automatic install changes.
QString automaticPyrightCheckKey(const QuelboProjectSettingsEditState &state);
bool shouldInstallPyrightAutomatically(const QuelboProjectSettingsEditState &state);

} // namespace QuelboProjectSettingsRules
