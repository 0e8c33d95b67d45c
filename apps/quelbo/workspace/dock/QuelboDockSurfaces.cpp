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
    factories.resultsSurfaces[QuelboResultsSurface::run] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &,
                                                              QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboRunSurface(model, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::tests] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &,
                                                                QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboTestsSurface(model, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::debug] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &,
                                                                QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboDebugSurface(model, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::coverage] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboCoverageSurface(model, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::profiler] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboProfilerSurface(model, parent);
    };
    for (QuelboResultsSurface surface : {QuelboResultsSurface::terminal, QuelboResultsSurface::console})
        factories.resultsSurfaces[surface] = [surface](QuelboWorkspaceModel &model, const QuelboChromeColors &,
                                                       QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
            return new QuelboTerminalSurface(model, surface, QuelboTerminalSurface::initialPanelWidth, parent);
        };
}
