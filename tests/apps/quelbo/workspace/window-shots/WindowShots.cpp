// A project window over a temporary project, photographed in its main
// states: the editor with the dock open and closed, the welcome view, and a
// detached panel.
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "tests/support/OfflineHelperClient.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/window/QuelboDetachedPanelView.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/workspace/window/QuelboEditorTabBar.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "tests/support/ShotSupport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QScreen>
#include <QThread>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::write;

using ShotSupport::shot;

int main(int argc, char **argv)
{
    const ShotSupport::Program program(argc, argv);
    // The places of the window this program makes, as the application fills them.
    const auto surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
    registerWorkspacePanels(*surfaces);

    const QString project = program.home.path() + QStringLiteral("/Projects/weather-report");
    write(project + "/main.py", "from report import summary\n\nif __name__ == \"__main__\":\n    print(summary([12, 15, 9]))\n");
    write(project + "/report.py", "def summary(values):\n    return f\"mean {sum(values) / len(values):.1f}\"\n");
    write(project + "/README.md", "# Weather report\n\nA small example.\n");

    auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), QuelboWorkspaceSession::Services{.model = {.helperClient = &offlineHelperClient()}, .surfaces = surfaces});
    QuelboWorkspaceModel *model = &session->model();
    QuelboProjectWindow window(session);
    window.resize(1200, 780);
    window.show();
    settle(800);
    const QString prefix = program.options.prefix();

    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/report.py"));
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::run);
    settle(4000); // the editor page loads in the web engine
    shot(window).save(prefix + "editor-dock-open.png");

    // The palette and its dimmed layer over the web editor (on a real
    // screen the engine's surface must stay below them).
    workspaceParts(*model).navigationModel.setPaletteMode(QuelboNavigationPaletteMode::file);
    settle(800);
    shot(window).save(prefix + "palette.png");
    workspaceParts(*model).navigationModel.setPaletteMode(std::nullopt);
    settle();

    workspaceParts(*model).layoutModel.minimizeResultsSurface();
    settle();
    shot(window).save(prefix + "editor-dock-closed.png");

    // Many open files: the tabs keep their titles and the strip scrolls to
    // the selected one; the search panel beside them in its idle state.
    for (int i = 0; i < 14; ++i) {
        const QString name = QStringLiteral("/module_%1.py").arg(i);
        write(project + name, "x = 1\n");
        workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + name));
    }
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/README.md"));
    workspaceParts(*model).layoutModel.showToolWindow(QuelboToolWindowID::search);
    settle(1500);
    shot(window).save(prefix + "many-tabs.png");

    // The list of every tab beside the strip, open over the window; then a
    // narrower window, the selected tab still whole before the buttons.
    if (auto *tabBar = window.findChild<QuelboEditorTabBar *>(); tabBar && tabBar->tabListButton()->isVisible()) {
        QuelboWindowIconButton *button = tabBar->tabListButton();
        tabBar->tabListMenu()->popup(button->mapToGlobal(QPoint(0, button->height() + 2)));
        settle(400);
        QPixmap both = shot(window);
        QPainter painter(&both);
        painter.drawPixmap(button->mapTo(&window, QPoint(0, button->height() + 2)), shot(*tabBar->tabListMenu()));
        painter.end();
        both.save(prefix + "many-tabs-list.png");
        tabBar->tabListMenu()->close();
    }
    window.resize(820, 780);
    settle(600);
    shot(window).save(prefix + "many-tabs-narrow.png");
    window.resize(1200, 780);
    settle(300);

    for (const QUrl &url : QList<QUrl>(workspaceParts(*model).editorTabs.openFiles()))
        workspaceParts(*model).editorTabs.closeFileWithoutSaving(url);
    settle();
    shot(window).save(prefix + "welcome.png");

    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(project + "/main.py"));
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::terminal);
    settle();
    auto *detached = QuelboDetachedPanelView::openFor(QuelboWorkspacePanelID::terminal, QuelboWorkspaceWindowParts::fromSession(*session));
    workspaceParts(*model).layoutModel.detachPanel(QuelboWorkspacePanelID::terminal);
    settle();
    shot(*detached).save(prefix + "detached-terminal.png");
    shot(window).save(prefix + "after-detach.png");
    detached->close();
    settle(100);

    // The window at its minimum size and at two larger ones, with both side
    // columns and the dock open: the editor keeps a usable width.
    workspaceParts(*model).layoutModel.showRightColumn(model->layout().rightColumnSurface);
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::run);
    for (const QSize size : {QSize(640, 600), QSize(1000, 700), QSize(1600, 1000)}) {
        window.resize(size);
        settle(800);
        shot(window).save(prefix + QStringLiteral("size-%1x%2.png").arg(size.width()).arg(size.height()));
    }
    window.resize(1200, 780);
    settle(100);

    // The project settings sheet while it reads the project: the settings
    // view belongs to the project views and is left out here, so the sheet
    // stays on its waiting view.
    surfaces->projectSettingsView =
        [](QuelboWorkspaceSession &, const QuelboChromeColors &, const QuelboProjectSnapshot &, QuelboProjectSettingsSection,
           const QuelboProjectSettingsDialogActions &, QWidget *) -> QWidget * { return nullptr; };
    workspaceParts(*model).projectSettingsModel.presentProjectSettings(QuelboProjectSettingsSection::interpreter);
    settle(800);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QLatin1String("Project Settings"))
            shot(*top).save(prefix + "project-settings-waiting.png");
    workspaceParts(*model).projectSettingsModel.dismissProjectSettings();
    settle(300);

    // Closing the window with unsaved edits and autoSave off: the question
    // before anything closes. Cancel keeps the window.
    QuelboEditorSettings settings = QuelboEditorSettingsStore::shared().settings();
    settings.autoSave = false;
    QuelboEditorSettingsStore::shared().setSettings(settings);
    if (model->layout().aiVisible)
        workspaceParts(*model).layoutModel.toggleRightColumn(model->layout().rightColumnSurface);
    workspaceParts(*model).layoutModel.minimizeResultsSurface();
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("from report import summary\n\nprint(summary([1]))\n"),
                                 QUrl::fromLocalFile(project + "/main.py"));
    window.close();
    settle(800);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QLatin1String("Save Changes?")) {
            shot(*top).save(prefix + "close-unsaved-question.png");
            // The question over its window, as the user sees it.
            QPixmap both = shot(window);
            QPainter painter(&both);
            const QPixmap question = shot(*top);
            painter.drawPixmap((both.width() - question.width()) / 2, 60, question);
            painter.end();
            both.save(prefix + "close-unsaved-over-window.png");
        }
    return 0;
}
