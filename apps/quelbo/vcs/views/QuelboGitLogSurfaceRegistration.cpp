#include "QuelboGitLogSurfaceRegistration.h"

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

QuelboGitLogSurface::Models gitLogSurfaceModels(QuelboWorkspaceSession &session)
{
    return {session.services().git(), session.parts().gitModel};
}

void registerGitLogSurface(QuelboWorkspaceSurfaceFactories &factories)
{
    // The same surface in the dock and in the right column: its list and
    // detail sit side by side either way.
    factories.resultsSurfaces[QuelboResultsSurface::gitLog] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                 QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboGitLogSurface(gitLogSurfaceModels(session), parent);
    };
}
