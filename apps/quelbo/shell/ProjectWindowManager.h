#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QuelboApplicationController;
class QuelboProjectLauncherWindow;
class QuelboProjectWindow;

// The windows of the application: one project window per standardized
// folder and the one launcher. It gives the scene router its actions, tells
// the delegate when a project window closes, and registers the
// application-wide commands the project windows ask for. Main thread only.
class ProjectWindowManager : public QObject {
    Q_OBJECT
public:
    explicit ProjectWindowManager(QuelboApplicationController &delegate, QObject *parent = nullptr);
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
    // The launcher window, made (hidden) when there is none.
    QuelboProjectLauncherWindow *launcher();
    QuelboProjectLauncherWindow *ensureLauncher();
    // Brings the application's frontmost window forward.
    void activateApplication();

    // Settles the unsaved edits of every project window in turn, the active
    // window first, asking the user when mayAsk. With closeWindows each
    // window closes once settled; one that stays open (Cancel, a failed
    // save) stops the rest. `done` gets whether all were settled. A newer
    // review takes over an unfinished one.
    void reviewUnsavedEdits(bool mayAsk, bool closeWindows, std::function<void(bool settled)> done);
    // The session ends (the session manager's commit request), answered at
    // once: every window's edits go to their recovery copy now and are
    // saved without closing anything. False, so the logout stops, when
    // mayAsk and a window holds edits only the user can settle (autoSave
    // off): those windows then ask in turn, and the user logs out again.
    bool settleForSessionEnd(bool mayAsk);

private:
    void reviewNext(quint64 generation);
    void stopReview();

    struct Review {
        quint64 generation = 0;
        bool mayAsk = true;
        bool closeWindows = true;
        QList<QPointer<QuelboProjectWindow>> left;
        // Projects whose windows closed during a quit: they stay in the open
        // list when the quit goes ahead and leave it when it stops.
        QStringList closedKeys;
        std::function<void(bool)> done;
    };
    QuelboApplicationController &delegate_;
    QHash<QString, QPointer<QuelboProjectWindow>> windows_;
    QPointer<QuelboProjectLauncherWindow> launcher_;
    std::optional<Review> review_;
    quint64 reviewGeneration_ = 0;
};
