#include "QuelboWorkspacePanels.h"

#include "QuelboBookmarksPanel.h"
#include "QuelboFindPanel.h"
#include "QuelboNavigationPalette.h"
#include "QuelboProblemsSurface.h"
#include "QuelboProjectPanel.h"
#include "QuelboStructurePanel.h"

#include "apps/quelbo/workspace/window/QuelboWorkspaceSurfaceFactories.h"

void registerWorkspacePanels(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.leftPanels[QuelboToolWindowID::project] = [](QuelboNativeWorkspaceModel &model, const QuelboInk &, QWidget *parent) -> QWidget * {
        return new QuelboProjectPanel(model, parent);
    };
    factories.leftPanels[QuelboToolWindowID::search] = [](QuelboNativeWorkspaceModel &model, const QuelboInk &, QWidget *parent) -> QWidget * {
        return new QuelboFindPanel(model, parent);
    };
    factories.leftPanels[QuelboToolWindowID::structure] = [](QuelboNativeWorkspaceModel &model, const QuelboInk &, QWidget *parent) -> QWidget * {
        return new QuelboStructurePanel(model, parent);
    };
    factories.leftPanels[QuelboToolWindowID::bookmarks] = [](QuelboNativeWorkspaceModel &model, const QuelboInk &, QWidget *parent) -> QWidget * {
        return new QuelboBookmarksPanel(model, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::problems] = [](QuelboNativeWorkspaceModel &model, const QuelboInk &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboProblemsSurface(model, parent);
    };
    factories.navigationPalette = [](QuelboNativeWorkspaceModel &model, const QuelboInk &ink, QuelboNavigationPaletteMode mode,
                                     QWidget *parent) -> QWidget * { return new QuelboNavigationPalette(model, mode, ink, parent); };
}
