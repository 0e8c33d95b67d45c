#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The bridge from code outside the windows (the delegate, links, menus) to
// the windows: it opens or brings forward a project folder's window and
// brings the launcher forward. The window manager installs its actions.
// Main thread only.
class QuelboWindowRouter {
public:
    static QuelboWindowRouter &shared();

    QPointer<QWidget> launcherWindow;
    std::function<void(const QString &folderPath)> openProjectAction;
    std::function<void()> openLauncherAction;
    // Set when a project opened before the launcher window existed; the
    // launcher hides itself as soon as it is known.
    bool shouldHideLauncherWhenAvailable = false;

    // Makes the launcher opaque, shows and raises it (or opens a new one).
    void showLauncher();
    // Called when the launcher window becomes known.
    void launcherWindowResolved(QWidget *window);
    // Hides the launcher, or flags it to hide once it is known.
    void hideLauncher();
};
