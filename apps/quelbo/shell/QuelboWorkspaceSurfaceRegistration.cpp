#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"

void registerWorkspaceSurfaces()
{
    // One line per workspace part, e.g. `registerWorkspacePanels();`.
}
