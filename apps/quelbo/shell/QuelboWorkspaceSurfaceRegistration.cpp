/*
 * Hands the surface factories to the registration function of each workspace part in turn, and the
 * settings panes to theirs. The helper and update objects are passed on only to the parts that
 * take them. It draws nothing itself: the parts put into the factories what the windows use later.
 */
#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/shell/QuelboFeedbackWindow.h"

#include "apps/quelbo/assistant/views/QuelboAssistantChatRegistration.h"
#include "apps/quelbo/assistant/views/QuelboOllamaSurface.h"
#include "apps/quelbo/environment/packages/QuelboPackagesSurface.h"
#include "apps/quelbo/environment/services/QuelboServicesSurface.h"
#include "apps/quelbo/helper_setup/views/QuelboHelperSetupRegistration.h"
#include "apps/quelbo/learn/guide/QuelboGuideWindow.h"
#include "apps/quelbo/learn/views/QuelboLearnPanel.h"
#include "apps/quelbo/preferences/QuelboPreferencesRegistration.h"
#include "apps/quelbo/preferences/QuelboSettingsPanes.h"
#include "apps/quelbo/project/views/QuelboProjectViewsRegistration.h"
#include "apps/quelbo/vcs/views/QuelboComparisonPanesRegistration.h"
#include "apps/quelbo/vcs/views/QuelboCommitPanelRegistration.h"
#include "apps/quelbo/vcs/views/QuelboGitLogSurfaceRegistration.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

void registerWorkspaceSurfaces(QuelboWorkspaceSurfaceFactories &factories, QuelboHelperClient &helper,
                               QuelboHelperUpdates &updates)
{
    // One line per workspace part, e.g. `registerWorkspacePanels();`.
    registerWorkspacePanels(factories);
    registerDockSurfaces(factories);
    registerHelperSetup(factories, updates);
    // The guide action looks up showGuide when it is chosen, not now, so it may be filled in by a
    // registration further down; while it is empty the action does nothing. The factories are
    // captured by reference and so have to live as long as the panes that keep this action.
    registerPreferencePanes(QuelboSettingsPanes::shared(), {[] { QuelboFeedbackWindow::show(nullptr); }, [&factories] {
                                if (factories.showGuide)
                                    factories.showGuide();
                            }, &helper, &updates});
    registerProjectViews(factories);
    registerPackagesSurface(factories);
    registerServicesSurface(factories);
    registerComparisonPanes(factories);
    registerCommitPanel(factories);
    registerGitLogSurface(factories);
    registerAssistantChat(factories);
    registerOllamaSurface(factories);
    registerLearnPanel(factories);
    registerGuideWindow(factories);
}
