#include "ProjectWindowManager.h"

#include "AppDelegate.h"
#include "QuelboProjectLauncherScene.h"
#include "QuelboSceneRouter.h"
#include "menus/QuelboApplicationCommands.h"

#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceSurfaceFactories.h"

#include <QApplication>
#include <QDir>

ProjectWindowManager::ProjectWindowManager(AppDelegate &delegate, QObject *parent)
    : QObject(parent)
    , delegate_(delegate)
{
    connect(&delegate_, &AppDelegate::activationRequested, this, &ProjectWindowManager::activateApplication);
}

ProjectWindowManager::~ProjectWindowManager()
{
    for (const QPointer<QuelboProjectWindow> &window : std::as_const(windows_))
        delete window.data();
    delete launcher_.data();
}

void ProjectWindowManager::install(bool restoresSession, bool hideLauncher)
{
    QuelboSceneRouter &router = QuelboSceneRouter::shared();
    router.openProjectAction = [this](const QString &folderPath) { openProjectWindow(folderPath); };
    router.openLauncherAction = [this] {
        QuelboProjectLauncherScene *launcher = ensureLauncher();
        launcher->setWindowOpacity(1.0);
        launcher->show();
        launcher->raise();
        launcher->activateWindow();
    };

    auto &factories = QuelboWorkspaceSurfaceFactories::shared();
    factories.showLauncher = [] { QuelboSceneRouter::shared().showLauncher(); };
    factories.openProjectPanel = [this] { delegate_.openProjectPanel(); };
    factories.openProject = [this](const QUrl &folder) { delegate_.openProject(folder.toLocalFile()); };
    factories.installMenuBar = [delegate = QPointer<AppDelegate>(&delegate_)](QWidget *window, QuelboNativeWorkspaceModel &model) {
        QuelboApplicationCommands::install(window, &model, delegate);
    };

    ensureLauncher();
    if (!restoresSession)
        return;
    if (!delegate_.restoreOpenProjectsIfNeeded() && !hideLauncher)
        router.showLauncher();
}

QuelboProjectLauncherScene *ProjectWindowManager::ensureLauncher()
{
    if (!launcher_) {
        launcher_ = new QuelboProjectLauncherScene(delegate_);
        QuelboApplicationCommands::install(launcher_, nullptr, &delegate_);
        QuelboSceneRouter::shared().launcherWindowResolved(launcher_);
    }
    return launcher_;
}

QuelboProjectWindow *ProjectWindowManager::projectWindow(const QString &folderPath) const
{
    return windows_.value(QDir::cleanPath(folderPath));
}

QList<QuelboProjectWindow *> ProjectWindowManager::projectWindows() const
{
    QList<QuelboProjectWindow *> list;
    for (const QPointer<QuelboProjectWindow> &window : windows_)
        if (window)
            list.append(window);
    return list;
}

QuelboProjectWindow *ProjectWindowManager::openProjectWindow(const QString &folderPath)
{
    const QString key = QDir::cleanPath(folderPath);
    if (QuelboProjectWindow *open = windows_.value(key)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    QuelboWorkspaceServices services;
    services.makeDebugger = QuelboVisualDebugSession::factory();
    auto *window = new QuelboProjectWindow(std::make_shared<QuelboNativeWorkspaceModel>(QUrl::fromLocalFile(key), services));
    window->setAttribute(Qt::WA_DeleteOnClose);
    QuelboApplicationCommands::install(window, &window->model(), &delegate_);
    windows_.insert(key, window);
    // The workspace model is torn down by the window before the folder
    // leaves the open-projects list.
    connect(window, &QuelboProjectWindow::closed, this, [this, key] {
        windows_.remove(key);
        delegate_.projectDidClose(key);
        // The last project window gives way to the launcher rather than
        // ending the application.
        if (projectWindows().isEmpty() && !delegate_.isTerminating())
            QuelboSceneRouter::shared().showLauncher();
    });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void ProjectWindowManager::activateApplication()
{
    QWidget *window = QApplication::activeWindow();
    if (!window) {
        const QList<QuelboProjectWindow *> open = projectWindows();
        if (!open.isEmpty())
            window = open.constLast();
        else if (launcher_ && launcher_->isVisible())
            window = launcher_;
    }
    if (window) {
        window->raise();
        window->activateWindow();
    }
}

QuelboProjectLauncherScene *ProjectWindowManager::launcher() const { return launcher_; }
