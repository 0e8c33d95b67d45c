#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class AppDelegate;
class QuelboProjectLauncherScene;
class QuelboProjectWindow;

// The windows of the application: one project window per standardized
// folder and the one launcher. It gives the scene router its actions, tells
// the delegate when a project window closes, and registers the
// application-wide commands the project windows ask for. Main thread only.
class ProjectWindowManager : public QObject {
    Q_OBJECT
public:
    explicit ProjectWindowManager(AppDelegate &delegate, QObject *parent = nullptr);
    ~ProjectWindowManager() override;

    // Installs the router's actions and the window commands; with
    // restoresSession, reopens the last run's projects and shows the
    // launcher when none reopened. hideLauncher keeps the launcher from
    // showing (a folder given on the command line opens instead).
    void install(bool restoresSession, bool hideLauncher = false);

    // The window of the folder, opened or brought forward.
    QuelboProjectWindow *openProjectWindow(const QString &folderPath);
    QuelboProjectWindow *projectWindow(const QString &folderPath) const;
    QList<QuelboProjectWindow *> projectWindows() const;
    QuelboProjectLauncherScene *launcher() const;
    // Creates the launcher window (hidden) when there is none.
    QuelboProjectLauncherScene *ensureLauncher();
    // Brings the application's frontmost window forward.
    void activateApplication();

private:
    AppDelegate &delegate_;
    QHash<QString, QPointer<QuelboProjectWindow>> windows_;
    QPointer<QuelboProjectLauncherScene> launcher_;
};
