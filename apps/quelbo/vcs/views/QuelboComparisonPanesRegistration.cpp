/*
 * Registers the builders of the two comparison panes. Each builder is a lambda without captures
 * that takes its models from the session passed to it, so nothing is looked up until a pane is
 * wanted.
 */
#include "QuelboComparisonPanesRegistration.h"

#include "QuelboGitWorkingTreeDiffPane.h"

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

QuelboLocalHistoryPane::Models localHistoryPaneModels(QuelboWorkspaceSession &session)
{
    return {session.parts().gitModel, session.services().workingTree()};
}

void registerComparisonPanes(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.workingTreeDiff = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        // This pane takes the Git model alone, while local history also needs the working tree,
        // hence its own models function.
        return new QuelboGitWorkingTreeDiffPane(session.parts().gitModel, parent);
    };
    factories.localHistory = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboLocalHistoryPane(localHistoryPaneModels(session), parent);
    };
}
