#pragma once

#include <QString>

class QuelboProjectSettingsModel;
class QuelboWorkspaceModel;
class QuelboWorkspaceSession;

// The operations the window's controls call that span the model core and
// the environment and services side: the environment's state and set-up,
// and the sheets the model presents.
namespace QuelboWorkspaceOperations {

struct Environment {
    QString status;
    bool preparing = false;
};
Environment environment(const QuelboWorkspaceSession &session);

// The project settings sheet, on its interpreter section (or its run section).
void showProjectSettings(QuelboProjectSettingsModel &settings);
void showProjectSettings(QuelboWorkspaceModel &model);
void editRunConfigurations(QuelboWorkspaceModel &model);
// The section the settings sheet opens at: "interpreter" or "run".
QString projectSettingsSection(const QuelboWorkspaceModel &model);
// The clone sheet with the Helper, the Helper set-up without it.
void presentCloneRepository(QuelboWorkspaceModel &model);
// Creates the .venv with the Helper; without it, the Helper set-up.
void prepareProjectEnvironment(QuelboWorkspaceSession &session);
// Asks again whether to trust the project folder and run its own .venv.
void askToTrustProjectFolder(QuelboWorkspaceSession &session);
void presentHelperSetup(QuelboWorkspaceModel &model, const QString &requiredVersion = QString());
void createPythonFile(QuelboWorkspaceModel &model);


} // namespace QuelboWorkspaceOperations
