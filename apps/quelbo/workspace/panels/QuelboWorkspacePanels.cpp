#include "QuelboWorkspacePanels.h"

#include "QuelboBookmarksPanel.h"
#include "QuelboFindPanel.h"
#include "QuelboNavigationPalette.h"
#include "QuelboProblemsSurface.h"
#include "QuelboProjectPanel.h"
#include "QuelboStructurePanel.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

void registerWorkspacePanels(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.leftPanels[QuelboToolWindowID::project] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboProjectPanel(model, parent);
    };
    factories.leftPanels[QuelboToolWindowID::search] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboFindPanel(model, parent);
    };
    factories.leftPanels[QuelboToolWindowID::structure] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboStructurePanel(model, parent);
    };
    factories.leftPanels[QuelboToolWindowID::bookmarks] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboBookmarksPanel(model, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::problems] = [](QuelboWorkspaceModel &model, const QuelboChromeColors &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboProblemsSurface(model, parent);
    };
    factories.navigationPalette = [](QuelboWorkspaceModel &model, const QuelboChromeColors &ink, QuelboNavigationPaletteMode mode,
                                     QWidget *parent) -> QWidget * { return new QuelboNavigationPalette(model, mode, ink, parent); };
}
