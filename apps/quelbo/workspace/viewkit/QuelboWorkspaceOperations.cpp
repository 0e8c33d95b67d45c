/*
 * Passes requests from the window's controls to the model or controller of the session that
 * handles them, and keeps no state of its own.
 */
#include "QuelboWorkspaceOperations.h"

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

namespace QuelboWorkspaceOperations {

// The result is a copy of the moment; callers ask again after a change.
Environment environment(const QuelboWorkspaceSession &session)
{
    const QuelboPackagesController &packages = session.services().packages();
    return {packages.environmentStatus(), packages.environmentPreparing()};
}

void showProjectSettings(QuelboProjectSettingsModel &settings)
{
    settings.presentProjectSettings(QuelboProjectSettingsSection::interpreter);
}

void prepareProjectEnvironment(QuelboWorkspaceSession &session)
{
    QuelboWorkspaceModel &model = session.model();
    // The set-up takes the place of the question: once the Helper is available, the caller has to
    // ask for the environment again.
    if (!model.helper().helperAvailable) {
        session.parts().helperStatus.presentSetup();
        return;
    }
    session.services().packages().askToPrepareProjectEnvironment();
}

void askToTrustProjectFolder(QuelboWorkspaceSession &session) { session.services().packages().askToTrustFolder(); }

} // namespace QuelboWorkspaceOperations
