#include "QuelboWorkspaceOperations.h"

#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

namespace QuelboWorkspaceOperations {

Environment environment(const QuelboWorkspaceSession &session)
{
    const QuelboPackagesController &packages = session.services().packages();
    return {packages.environmentStatus(), packages.environmentPreparing()};
}

QString projectSettingsSection(const QuelboWorkspaceModel &model)
{
    return model.projectSettingsModel().state().projectSettingsInitialSection == QuelboProjectSettingsSection::run
               ? QStringLiteral("run")
               : QStringLiteral("interpreter");
}

void showProjectSettings(QuelboProjectSettingsModel &settings)
{
    settings.presentProjectSettings(QuelboProjectSettingsSection::interpreter);
}

void showProjectSettings(QuelboWorkspaceModel &model) { showProjectSettings(model.projectSettingsModel()); }

void editRunConfigurations(QuelboWorkspaceModel &model) { model.projectSettingsModel().editRunConfigurations(); }

void presentHelperSetup(QuelboWorkspaceModel &model, const QString &requiredVersion)
{
    model.helperStatus().presentSetup(requiredVersion);
}

void presentCloneRepository(QuelboWorkspaceModel &model)
{
    model.projectSettingsModel().presentCloneRepository();
}

void prepareProjectEnvironment(QuelboWorkspaceSession &session)
{
    QuelboWorkspaceModel &model = session.model();
    if (!model.helper().helperAvailable) {
        presentHelperSetup(model);
        return;
    }
    session.services().packages().askToPrepareProjectEnvironment();
}

void askToTrustProjectFolder(QuelboWorkspaceSession &session) { session.services().packages().askToTrustFolder(); }

void createPythonFile(QuelboWorkspaceModel &model) { model.fileOperations().createPythonFile(); }

} // namespace QuelboWorkspaceOperations
