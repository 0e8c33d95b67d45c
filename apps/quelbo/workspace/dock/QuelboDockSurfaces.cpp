#include "QuelboDockSurfaces.h"

#include "QuelboCoverageSurface.h"
#include "QuelboDebugSurface.h"
#include "QuelboProfilerSurface.h"
#include "QuelboRunSurface.h"
#include "QuelboTerminalSurface.h"
#include "QuelboTestsSurface.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

void registerDockSurfaces(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.resultsSurfaces[QuelboResultsSurface::run] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                              QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboRunSurface(session, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::tests] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboTestsSurface(session, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::debug] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboDebugSurface(session, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::coverage] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboCoverageSurface(session, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::profiler] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboProfilerSurface(session, parent);
    };
    for (QuelboResultsSurface surface : {QuelboResultsSurface::terminal, QuelboResultsSurface::console})
        factories.resultsSurfaces[surface] = [surface](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                       QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
            return new QuelboTerminalSurface(session, surface, QuelboTerminalSurface::initialPanelWidth, parent);
        };
}
