/*
 * Hooks the commit panel into the workspace by storing a lambda under the commit tool window's id.
 * When that lambda runs, it collects the models of the session it is given and builds a panel
 * under the given parent.
 */
#include "QuelboCommitPanelRegistration.h"

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

QuelboCommitPanel::Models commitPanelModels(QuelboWorkspaceSession &session)
{
    QuelboWorkspaceModel &model = session.model();
    return {session.parts().gitModel, session.services().workingTree(), session.services().git(), session.parts().editorTabs, model.projectURL()};
}

void registerCommitPanel(QuelboWorkspaceSurfaceFactories &factories)
{
    // The window shows its Helper-required notice instead while the Helper is missing.
    factories.leftPanels[QuelboToolWindowID::commit] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                          QWidget *parent) -> QWidget * {
        // The lambda captures nothing and reads everything from its session argument, so one
        // registration can serve several sessions.
        return new QuelboCommitPanel(commitPanelModels(session), parent);
    };
}
