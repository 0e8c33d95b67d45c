#include "QuelboComparisonPanesRegistration.h"

#include "QuelboGitWorkingTreeDiffPane.h"
#include "QuelboLocalHistoryPane.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

void registerComparisonPanes(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.workingTreeDiff = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboGitWorkingTreeDiffPane(session, parent);
    };
    factories.localHistory = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboLocalHistoryPane(session, parent);
    };
}
