// A project window and the launcher with their menu bars, each menu shown
// open in turn, over a temporary home with a small project.
#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "tests/support/OfflineHelperUpdates.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/ProjectWindowManager.h"
#include "apps/quelbo/shell/QuelboProjectLauncherWindow.h"
#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/shell/menus/QuelboApplicationCommands.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/window/QuelboDetachedPanelView.h"
#include "apps/quelbo/workspace/window/QuelboLeftColumn.h"
#include "apps/quelbo/workspace/window/QuelboPanelOptionsMenu.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "tests/support/ShotSupport.h"

#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::write;

namespace {

// The whole screen: a menu is a window of its own beside the main one.
void screen(const QString &path)
{
    // The pause lets a menu that has just popped up be painted. Window 0 stands for the whole
    // screen in grabWindow, so the picture takes in whatever lies there.
    settle(250);
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

// Opens the menu named by the first title, then goes down one submenu for each further title:
// {"View", "Tool Windows", "Project Systems"} leaves three menus open side by side. An unknown
// first title opens nothing; an unknown later one is passed over and the search stays in the same
// menu.
void openMenu(QMenuBar *bar, const QStringList &path)
{
    QAction *top = nullptr;
    // Titles in the bar carry an ampersand for their mnemonic, so it is taken out before
    // comparing. Titles inside the menus are compared as they stand.
    for (QAction *action : bar->actions())
        if (QString(action->text()).remove(QLatin1Char('&')) == path.first())
            top = action;
    if (!top)
        return;
    // Making an action the bar's active one pops its menu up without a mouse click.
    bar->setActiveAction(top);
    settle(200);
    QMenu *menu = top->menu();
    for (const QString &title : path.mid(1)) {
        for (QAction *action : menu->actions())
            if (action->text() == title && action->menu()) {
                menu->setActiveAction(action);
                // popup() returns at once, where exec() would wait here until the menu closed. The
                // submenu is placed at the top right corner of its item, as a user would see it.
                action->menu()->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
                // The next title is looked for in the submenu just opened.
                menu = action->menu();
                settle(200);
                break;
            }
    }
}

// Menus are top-level windows, so the open ones are found through the application and submenus are
// hidden along with their outer menu. Clearing the bar's active action keeps its title from being
// drawn as pressed in the next picture.
void closeMenus(QMenuBar *bar)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
            menu->hide();
    bar->setActiveAction(nullptr);
    settle(100);
}

} // namespace

int main(int argc, char **argv)
{
    const ShotSupport::Program program(argc, argv);
    const QString prefix = program.options.prefix();

    const QString project = program.home.path() + QStringLiteral("/code/weather-report");
    write(project + "/main.py", "import report\n\nprint(report.summary())\n");
    write(project + "/report.py", "def summary():\n    return 'sunny'\n");
    write(project + "/README.md", "# Weather report\n");
    // An empty .git folder is enough for the menus to treat the project as a repository.
    QDir().mkpath(project + "/.git");

    QuelboApplicationController delegate(QuelboApplicationServices{.helperClient = &offlineHelperClient()});
    registerWorkspaceSurfaces(delegate.surfaces(), delegate.helperClient(), offlineHelperUpdates());
    ProjectWindowManager windows(delegate);
    windows.install(false);
    // The window is looked up right after this call and used at once, so it has to exist when
    // openProject returns.
    delegate.openProject(project);
    QuelboProjectWindow *window = windows.projectWindow(project);
    window->move(0, 0);
    workspaceParts(window->model()).editorTabs.openFile(QUrl::fromLocalFile(project + "/main.py"));
    // The tab may be selected some time after openFile returns. The menus depend on the selected
    // file, so the pictures wait for it.
    ShotSupport::waitFor([&] { return workspaceParts(window->model()).editorTabs.selectedFileURL().has_value(); });
    settle(1500);

    QMenuBar *bar = window->menuBar();
    // Each entry is a path for openMenu and also gives the picture its name: {"File", "Recent
    // Projects"} becomes menu-file-recent-projects.png.
    const QList<QStringList> menus{{"File"}, {"File", "Recent Projects"}, {"Edit"}, {"View", "Tool Windows", "Project Systems"},
                                   {"Navigate"}, {"Code"}, {"Refactor"}, {"Run"}, {"Run", "Debugging Actions"}, {"Run", "Project Actions"},
                                   {"Git"}, {"Window"}, {"Help"}};
    for (const QStringList &path : menus) {
        // The whole screen is grabbed, so the window must be in front before its menu is opened.
        window->raise();
        window->activateWindow();
        openMenu(bar, path);
        screen(prefix + "menu-" + path.join("-").toLower().replace(' ', '-') + ".png");
        closeMenus(bar);
    }

    // A panel in a window of its own has the same menu bar.
    if (auto *panel = window->findChild<QuelboLeftColumn *>(); panel && panel->options()
        && panel->options()->trigger(QStringLiteral("Open in Window"))) {
        if (auto *detached = QuelboDetachedPanelView::find(QuelboWorkspacePanelID::project, window->model())) {
            detached->move(40, 40);
            detached->raise();
            detached->activateWindow();
            settle(600);
            // The panel alone is taken here. The menu picture below needs the whole screen,
            // because an open menu is not part of the panel's widget.
            ShotSupport::shot(*detached).save(prefix + "detached-panel.png");
            QMenuBar *detachedBar = detached->findChild<QMenuBar *>();
            if (detachedBar) {
                openMenu(detachedBar, {"File"});
                screen(prefix + "detached-panel-menu-file.png");
                closeMenus(detachedBar);
            }
            detached->close();
        }
    }

    // The launcher's menus: the project items are off.
    window->hide();
    // The project window is hidden rather than closed while the launcher is shown; it is closed at
    // the very end.
    QuelboProjectLauncherWindow *launcher = windows.ensureLauncher();
    launcher->move(0, 0);
    launcher->show();
    launcher->raise();
    launcher->activateWindow();
    settle(600);
    QMenuBar *launcherBar = launcher->findChild<QMenuBar *>();
    for (const QStringList &path : QList<QStringList>{{"File"}, {"Git"}}) {
        openMenu(launcherBar, path);
        screen(prefix + "launcher-menu-" + path.join("-").toLower() + ".png");
        closeMenus(launcherBar);
    }
    window->close();
    return 0;
}
