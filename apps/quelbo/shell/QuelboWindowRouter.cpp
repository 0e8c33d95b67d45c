#include "QuelboWindowRouter.h"

QuelboSceneRouter &QuelboSceneRouter::shared()
{
    static QuelboSceneRouter router;
    return router;
}

void QuelboSceneRouter::showLauncher()
{
    if (launcherWindow) {
        launcherWindow->setWindowOpacity(1.0);
        launcherWindow->show();
        launcherWindow->raise();
        launcherWindow->activateWindow();
    } else if (openLauncherAction) {
        openLauncherAction();
    }
}

void QuelboSceneRouter::launcherWindowResolved(QWidget *window)
{
    launcherWindow = window;
    if (shouldHideLauncherWhenAvailable && window) {
        shouldHideLauncherWhenAvailable = false;
        window->hide();
    }
}

void QuelboSceneRouter::hideLauncher()
{
    if (launcherWindow)
        launcherWindow->hide();
    else
        shouldHideLauncherWhenAvailable = true;
}
