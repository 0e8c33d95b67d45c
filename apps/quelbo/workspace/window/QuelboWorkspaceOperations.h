#pragma once

#include <QString>

class QuelboNativeWorkspaceModel;
class QuelboWorkspaceExecution;
class QuelboWorkspaceServicesModel;

// The model operations the window's controls call that live beyond the
// model core: the run orchestration, the environment and services model,
// and the sheets the model presents. Each does what the model would do and
// nothing when the part behind it is not there.
namespace QuelboWorkspaceOperations {

QuelboWorkspaceExecution *execution(QuelboNativeWorkspaceModel &model);
QuelboWorkspaceServicesModel *services(QuelboNativeWorkspaceModel &model);

struct Environment {
    QString status;
    bool preparing = false;
};
Environment environment(QuelboNativeWorkspaceModel &model);

// The project settings sheet, on its interpreter section (or its run section).
void showProjectSettings(QuelboNativeWorkspaceModel &model);
void editRunConfigurations(QuelboNativeWorkspaceModel &model);
// The section the settings sheet opens at: "interpreter" or "run".
QString projectSettingsSection(const QuelboNativeWorkspaceModel &model);
// The clone sheet with the Helper, the Helper set-up without it.
void presentCloneRepository(QuelboNativeWorkspaceModel &model);
// Creates the .venv with the Helper; without it, the Helper set-up.
void prepareProjectEnvironment(QuelboNativeWorkspaceModel &model);
void presentHelperSetup(QuelboNativeWorkspaceModel &model, const QString &requiredVersion = QString());
void createPythonFile(QuelboNativeWorkspaceModel &model);

// Whether the run controls can run (the orchestration is there and the
// model has something runnable), and whether something runs.
bool canRunActiveConfiguration(QuelboNativeWorkspaceModel &model);
bool hasActiveExecution(QuelboNativeWorkspaceModel &model);

} // namespace QuelboWorkspaceOperations
