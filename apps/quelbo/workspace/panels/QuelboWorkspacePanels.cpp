/*
 * Ties the workspace panels to a session. registerWorkspacePanels stores one factory lambda per
 * panel; no panel or model set exists until a factory is called with a session, and the model set
 * is read from that session at that moment. Panels that need many models go through the helper
 * functions here, while the structure and bookmarks factories list theirs in place. Every factory
 * passes the caller's parent on to the new panel, and Qt then deletes the panel together with that
 * parent.
 */
#include "QuelboWorkspacePanels.h"

#include "QuelboBookmarksPanel.h"
#include "QuelboFindPanel.h"
#include "QuelboNavigationPalette.h"
#include "QuelboProblemsSurface.h"
#include "QuelboProjectPanel.h"
#include "QuelboStructurePanel.h"

#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceRecoveryModel.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

QuelboProjectPanel::Models projectPanelModels(QuelboWorkspaceSession &session)
{
    // The returned list is positional, so its entries must stay in the member order of
    // QuelboProjectPanel::Models; two neighbours of compatible type could be swapped without a
    // compile error.
    QuelboServicesController &services = session.services();
    QuelboWorkspaceModel &model = session.model();
    // The two callbacks below may be held longer than the workspace model lives. QPointer turns
    // null when the model is destroyed, so a late call does nothing instead of reaching a dead
    // object.
    const QPointer<QuelboWorkspaceModel> guarded(&model);
    return {model.projectURL(),
            session.parts().projectTree,
            session.parts().editorTabs,
            session.parts().documentState,
            session.parts().documentSaving,
            session.parts().layoutModel,
            session.parts().gitModel,
            session.parts().fileOperations,
            [guarded] {
                if (guarded)
                    guarded->refreshProjectTree();
            },
            [guarded](QObject *receiver, std::function<void()> changed) {
                // The receiver is the connection's context, so Qt drops the connection when either
                // the receiver or the model is destroyed. If the model is already gone, no
                // connection is made and the callback never runs.
                if (guarded)
                    QObject::connect(guarded.data(), &QuelboWorkspaceModel::clipboardChanged, receiver, std::move(changed));
            },
            services.workingTree(),
            services.git()};
}

QuelboProblemsSurface::Models problemsSurfaceModels(QuelboWorkspaceSession &session)
{
    QuelboWorkspaceModel &model = session.model();
    // A new recovery model is made on each call and handed over with the returned models; the
    // other entries come from the session itself.
    return {session.parts().toolResults,     session.tools(),    session.execution(), session.parts().project.projectStore(),
            session.parts().editorTabs,  session.parts().documentState, model.projectURL(), std::make_unique<QuelboWorkspaceRecoveryModel>(session)};
}

QuelboFindPanel::Models findPanelModels(QuelboWorkspaceSession &session)
{
    QuelboWorkspaceModel &model = session.model();
    return {model.projectURL(), session.parts().projectTree, session.parts().editorTabs, session.parts().editorBridge, session.parts().projectReplaceModel,
            [guarded = QPointer<QuelboWorkspaceModel>(&model)](const QString &message) {
                // An error message that arrives after the workspace model is gone is dropped.
                if (guarded)
                    guarded->setErrorMessage(message);
            }};
}

QuelboNavigationPalette::Models navigationPaletteModels(QuelboWorkspaceSession &session)
{
    QuelboWorkspaceModel &model = session.model();
    return {model.projectURL(), session.parts().navigationModel, session.parts().editorTabs, session.parts().editorBridge};
}

void registerWorkspacePanels(QuelboWorkspaceSurfaceFactories &factories)
{
    // The lambdas capture nothing, so the stored factories tie themselves to no session, and one
    // set can serve several. Assigning by key means that a later registration under the same id
    // takes the place of this one.
    factories.leftPanels[QuelboToolWindowID::project] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboProjectPanel(projectPanelModels(session), parent);
    };
    factories.leftPanels[QuelboToolWindowID::search] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboFindPanel(findPanelModels(session), parent);
    };
    factories.leftPanels[QuelboToolWindowID::structure] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboStructurePanel(
            {session.parts().editorTabs, session.parts().documentState, session.parts().documentSaving}, parent);
    };
    factories.leftPanels[QuelboToolWindowID::bookmarks] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        QuelboWorkspaceModel &model = session.model();
        return new QuelboBookmarksPanel({session.parts().bookmarksModel, session.parts().editorTabs, model.projectURL()}, parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::problems] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboProblemsSurface(problemsSurfaceModels(session), parent);
    };
    // Here the colours and the mode are passed on to the widget; the panel and problems factories
    // leave their colour argument unused.
    factories.navigationPalette = [](QuelboWorkspaceSession &session, const QuelboChromeColors &ink, QuelboNavigationPaletteMode mode,
                                     QWidget *parent) -> QWidget * { return new QuelboNavigationPalette(navigationPaletteModels(session), mode, ink, parent); };
}
