// The Learn panel in a project window, fresh and with a lesson open and
// marked complete, then the guide window on its first chapter, on a chapter
// with the search words marked, and with a search that hides the chosen
// chapter.
#include "apps/quelbo/learn/guide/QuelboGuideWindow.h"
#include "tests/support/OfflineHelperClient.h"
#include "apps/quelbo/learn/views/QuelboLearnPanel.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "tests/support/ShotSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::shot;

int main(int argc, char **argv)
{
    const ShotSupport::Program program(argc, argv);
    // The places of the window this program makes, as the application fills them.
    const auto surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
    registerWorkspacePanels(*surfaces);
    registerLearnPanel(*surfaces);
    registerGuideWindow(*surfaces);
    const QString prefix = program.options.prefix();

    const QString project = program.home.path() + QStringLiteral("/Projects/practice");
    ShotSupport::write(project + "/main.py", "print('practice')\n");
    auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), QuelboWorkspaceSession::Services{.model = {.helperClient = &offlineHelperClient()}, .surfaces = surfaces});
    QuelboWorkspaceModel &model = session->model();
    QuelboProjectWindow window(session);
    window.resize(1200, 780);
    window.show();
    workspaceParts(model).layoutModel.selectToolWindow(QuelboToolWindowID::learn);
    settle(1500);
    shot(window).save(prefix + "learn-panel.png");

    auto *panel = window.findChild<QuelboLearnPanel *>();
    if (panel && !panel->courses().isEmpty() && panel->courses().first().lessons.size() > 2) {
        panel->openLessonFile(panel->courses().first().lessons.at(2).url);
        settle(4000); // the editor page loads in the web engine
        panel->toggleCompletion(panel->courses().first().lessons.at(2).url);
        panel->setExamplesExpanded(true);
        settle(500);
        shot(window).save(prefix + "learn-lesson-open.png");

    }

    // A panel of its own, taller, with the guides open, one guide's card
    // and the keys on a lesson.
    {
        QuelboLearnPanel alone(quelboLearnPanelModels(*session));
        alone.setUsingQuelboExpanded(true);
        alone.setGuideExpanded(QStringLiteral("product-run"), true);
        alone.resize(300, 820);
        alone.show();
        alone.list()->setFocus();
        alone.list()->setCurrentRow(2);
        settle(500);
        shot(alone).save(prefix + "learn-panel-guides.png");
    }

    QuelboGuideWindow *guide = QuelboGuideWindow::showShared();
    ShotSupport::waitFor([guide] { return guide->shownChapter() == 1; });
    settle(500);
    shot(*guide).save(prefix + "guide-first-chapter.png");

    guide->chapterList()->setCurrentRow(4);
    guide->searchField()->setText(QStringLiteral("branch"));
    ShotSupport::waitFor([guide] { return guide->shownChapter() == 5; });
    settle(500);
    shot(*guide).save(prefix + "guide-search.png");

    guide->searchField()->setText(QStringLiteral("interpreter"));
    ShotSupport::waitFor([guide] { return guide->shownChapter() == 0; }, 5000);
    settle(500);
    shot(*guide).save(prefix + "guide-search-hides-chapter.png");
    return 0;
}
