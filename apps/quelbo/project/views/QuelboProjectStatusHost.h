#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProjectSettingsTypes.h"
#include "apps/quelbo/project/status/QuelboProjectStatusCallbacks.h"
#include "apps/quelbo/project/status/QuelboProjectStatusController.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

#include <QDialog>

#include "QuelboProjectOverviewContent.h"
#include "QuelboProjectOverviewWindow.h"
class QuelboHelperUpdates;
class QuelboPackagesController;
class QuelboWindowProject;
class QuelboWorkspaceSession;
class QuelboWorkspaceSurfaceFactories;
struct QuelboProjectOverviewValue;

// The project status of one project window: it keeps the window's status
// controller fresh, shows the project overview window, and carries out what
// the strip and the overview ask for (create the .venv, install the declared
// dependencies, run and stop the run configuration and the project tasks,
// open the project settings and the Helper set-up). Project tasks and the
// run configuration go through the window's own run side, so their output
// lands in its results dock. Main thread only.
class QuelboProjectStatusHost final : public QObject {
    Q_OBJECT
public:
    // What the host asks of the desktop; tests answer in its place.
    struct Desktop {
        std::function<void(const QUrl &)> openFolder;
        std::function<void()> showLauncher;
        std::function<void()> startHelperInstallerDownload;
        // Whether the Helper program is on this computer (the Helper's folder).
        std::function<bool()> helperInstalled;
        // What the set-up dialog installs and updates the Helper with; a
        // host asked for that dialog without them stops at once.
        QuelboHelperUpdates *helperUpdates = nullptr;
    };
    // The launcher is the one of the window's surface factories.
    static Desktop standardDesktop(const QuelboWorkspaceSurfaceFactories &surfaces);

    // The host of a project window, made on first use as the window's child
    // (the session's without a window). It goes with the window or with the
    // session, whichever goes first.
    static QuelboProjectStatusHost &ofProjectWindow(QWidget *projectWindow, QuelboWorkspaceSession &session);

    QuelboProjectStatusHost(QuelboWorkspaceSession &session, Desktop desktop, QObject *parent = nullptr);
    ~QuelboProjectStatusHost() override;

    QuelboProjectStatusController &controller() const { return *controller_; }
    QuelboProjectStatusCallbacks callbacks();
    // What the overview shows, with its actions bound to this host.
    QuelboProjectOverviewValue overviewValue();

    // ---- Windows -------------------------------------------------------------------
    // Shows the overview window of `projectWindow`, made on first use and
    // brought to the front, with fresh content, when it is open already.
    void openProjectOverview(QWidget *projectWindow);
    QuelboProjectOverviewWindow *overviewWindow() const { return overview_; }
    // The Helper set-up dialog for a feature that needs the Helper; one at a
    // time. Without a window to show it on, the installer download starts.
    void presentHelperOnboarding(const std::optional<QString> &requiredVersion, const std::optional<QString> &requiredCapability);
    QDialog *helperOnboardingDialog() const { return onboarding_; }
    void openProjectSettings();
    QDialog *projectSettingsDialog() const { return settings_; }

    // ---- Actions -------------------------------------------------------------------
    void refreshStatus();
    void createVirtualEnvironment();
    void installProjectDependencies();
    void runSelectedRunConfiguration();
    void stopRunConfiguration();
    void runProjectTask(QuelboProjectTask task);
    void stopProjectTask();
    void openProject();
    void revealVirtualEnvironment();
    void openDiagnostic(const QuelboProjectDiagnostic &diagnostic);
    // For a project that waits on its Helper: an installed Helper is started
    // the way the window reaches it (a status request starts it), and the
    // overview says how that went; one not installed, or that would not
    // start, is set up in the Helper dialog.
    void startHelper();
    const QuelboProjectHelperStart &helperStart() const { return helperStart_; }

    // Writes the settings dialog's result into the project record with one
    // save, then refreshes. A refused write changes nothing and says why.
    std::expected<void, QString> saveProjectSettings(const QuelboProjectSettingsResult &result);

    // The window the host's dialogs and alerts are shown on: the overview
    // window while it is open; none otherwise.
    QWidget *dialogParent() const;
    // The last refusal or failure shown in the "Project Environment" alert.
    const QString &lastErrorMessage() const { return lastError_; }

Q_SIGNALS:
    void errorShown(const QString &message);

private:
    void render();
    void changeActivity(const std::function<void(QuelboProjectStatusActivity &)> &change);
    void showError(const QString &message);
    void finishAndRefresh(const std::function<void(QuelboProjectStatusActivity &)> &clear);
    // Marks the activity and asks the window's packages controller for the
    // operation; the activity then follows the controller's.
    void startEnvironmentOperation(const std::function<void(QuelboProjectStatusActivity &)> &mark,
                                   const std::function<void(QuelboPackagesController &)> &start);
    void followEnvironmentOperation();
    // Refreshes once the window's project, environment, Helper or last task
    // result has changed, while the overview is open.
    void watchWindow();
    QString watchedState() const;

    QuelboWorkspaceSession &session_;
    // The window's project, whose record the overview changes and whose
    // Helper client it asks.
    QuelboWindowProject &project_;
    Desktop desktop_;
    QuelboProjectStatusController *controller_;
    QPointer<QuelboProjectOverviewWindow> overview_;
    QPointer<QDialog> onboarding_;
    QPointer<QDialog> settings_;
    QString watched_;
    bool watchPending_ = false;
    // Whether the window's run or task started by this host has been seen running.
    bool runSeen_ = false;
    // The environment operation the overview asked the window for has started.
    bool environmentOperationSeen_ = false;
    bool taskSeen_ = false;
    // Project Settings was asked for before the first snapshot came.
    bool settingsWaitsForSnapshot_ = false;
    QString lastError_;
    QuelboProjectHelperStart helperStart_;
};
