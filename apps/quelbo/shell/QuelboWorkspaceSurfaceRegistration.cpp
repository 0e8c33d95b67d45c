#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"

#include "apps/quelbo/helper_setup/QuelboHelperSetupRegistration.h"
#include "apps/quelbo/project/views/QuelboProjectViewsRegistration.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

void registerWorkspaceSurfaces()
{
    // One line per workspace part, e.g. `registerWorkspacePanels();`.
    registerWorkspacePanels(QuelboWorkspaceSurfaceFactories::shared());
    registerDockSurfaces(QuelboWorkspaceSurfaceFactories::shared());
    registerHelperSetup(QuelboWorkspaceSurfaceFactories::shared());
    registerProjectViews(QuelboWorkspaceSurfaceFactories::shared());
}
