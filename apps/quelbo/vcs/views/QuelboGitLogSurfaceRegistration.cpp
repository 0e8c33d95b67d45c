#include "QuelboGitLogSurfaceRegistration.h"

#include "QuelboGitLogSurface.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

void registerGitLogSurface(QuelboWorkspaceSurfaceFactories &factories)
{
    // The same surface in the dock and in the right column: its list and
    // detail sit side by side either way.
    factories.resultsSurfaces[QuelboResultsSurface::gitLog] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                 QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboGitLogSurface(session, parent);
    };
}
