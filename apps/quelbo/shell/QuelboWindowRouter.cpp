/*
 * Holds the launcher window by a guarded pointer and applies show and hide requests to it, keeping
 * a hide that comes too early until launcherWindowResolved reports the window.
 */
#include "QuelboWindowRouter.h"

QuelboWindowRouter &QuelboWindowRouter::shared()
{
    static QuelboWindowRouter router;
    return router;
}

void QuelboWindowRouter::showLauncher()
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

void QuelboWindowRouter::launcherWindowResolved(QWidget *window)
{
    launcherWindow = window;
    if (shouldHideLauncherWhenAvailable && window) {
        // Cleared so that one early request hides one window.
        shouldHideLauncherWhenAvailable = false;
        window->hide();
    }
}

void QuelboWindowRouter::hideLauncher()
{
    if (launcherWindow)
        launcherWindow->hide();
    else
        shouldHideLauncherWhenAvailable = true;
}
