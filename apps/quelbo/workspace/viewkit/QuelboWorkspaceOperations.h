#pragma once

#include <QString>

class QuelboWorkspaceModel;
class QuelboExecutionController;
class QuelboWorkspaceServicesModel;

// The model operations the window's controls call that live beyond the
// model core: the run orchestration, the environment and services model,
// and the sheets the model presents. Each does what the model would do and
// nothing when the part behind it is not there.
namespace QuelboWorkspaceOperations {

QuelboExecutionController *execution(QuelboWorkspaceModel &model);
QuelboWorkspaceServicesModel *services(QuelboWorkspaceModel &model);

struct Environment {
    QString status;
    bool preparing = false;
};
Environment environment(QuelboWorkspaceModel &model);

// The project settings sheet, on its interpreter section (or its run section).
void showProjectSettings(QuelboWorkspaceModel &model);
void editRunConfigurations(QuelboWorkspaceModel &model);
// The section the settings sheet opens at: "interpreter" or "run".
QString projectSettingsSection(const QuelboWorkspaceModel &model);
// The clone sheet with the Helper, the Helper set-up without it.
void presentCloneRepository(QuelboWorkspaceModel &model);
// Creates the .venv with the Helper; without it, the Helper set-up.
void prepareProjectEnvironment(QuelboWorkspaceModel &model);
void presentHelperSetup(QuelboWorkspaceModel &model, const QString &requiredVersion = QString());
void createPythonFile(QuelboWorkspaceModel &model);

// Whether the run controls can run (the orchestration is there and the
// model has something runnable), and whether something runs.
bool canRunActiveConfiguration(QuelboWorkspaceModel &model);
bool hasActiveExecution(QuelboWorkspaceModel &model);

} // namespace QuelboWorkspaceOperations
