#include "QuelboWorkspacePanels.h"

#include "QuelboBookmarksPanel.h"
#include "QuelboFindPanel.h"
#include "QuelboNavigationPalette.h"
#include "QuelboProblemsSurface.h"
#include "QuelboProjectPanel.h"
#include "QuelboStructurePanel.h"

#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

void registerWorkspacePanels(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.leftPanels[QuelboToolWindowID::project] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboProjectPanel(session, parent);
    };
    factories.leftPanels[QuelboToolWindowID::search] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboFindPanel(session, parent);
    };
    factories.leftPanels[QuelboToolWindowID::structure] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboStructurePanel(
            {session.model().editorTabs(), session.model().documentState(), session.model().documentSaving()}, parent);
    };
    factories.leftPanels[QuelboToolWindowID::bookmarks] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        QuelboWorkspaceModel &model = session.model();
        return new QuelboBookmarksPanel({model.bookmarksModel(), model.editorTabs(), model.projectURL()}, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::problems] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboProblemsSurface(session, parent);
    };
    factories.navigationPalette = [](QuelboWorkspaceSession &session, const QuelboChromeColors &ink, QuelboNavigationPaletteMode mode,
                                     QWidget *parent) -> QWidget * { return new QuelboNavigationPalette(session.model(), mode, ink, parent); };
}
