#include "QuelboDockSurfaces.h"

#include "QuelboRunSurface.h"

#include "apps/quelbo/workspace/window/QuelboWorkspaceSurfaceFactories.h"

void registerDockSurfaces(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.resultsSurfaces[QuelboResultsSurface::run] = [](QuelboNativeWorkspaceModel &model, const QuelboInk &,
                                                              QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboRunSurface(model, parent);
    };
}
