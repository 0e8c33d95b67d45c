#pragma once

#include <QString>

class QuelboProjectSettingsModel;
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

// The project settings sheet, on its interpreter section.
void showProjectSettings(QuelboProjectSettingsModel &settings);
// Creates the .venv with the Helper; without it, the Helper set-up.
void prepareProjectEnvironment(QuelboWorkspaceSession &session);
// Asks again whether to trust the project folder and run its own .venv.
void askToTrustProjectFolder(QuelboWorkspaceSession &session);

} // namespace QuelboWorkspaceOperations
