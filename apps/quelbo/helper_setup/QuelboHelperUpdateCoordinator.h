#pragma once

#include "libs/helper_protocol/QuelboHelperReleaseTypes.h"
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>

class QuelboHelperFeatureGate;
class QuelboHelperClient;
class QuelboHelperInstallerDownload;

// The one place that knows whether Quelbo Helper answers and whether a
// newer Helper should be installed: it keeps the Helper's last status reply
// and the stable release feed's latest entry, checks on its own from shortly
// after launch, tells the application when the installed Helper's version
// changes, shows and closes the update panel, and starts the installer
// download. One model for the process, on the main thread.
class QuelboHelperUpdateCoordinator final : public QObject {
    Q_OBJECT

public:
    using HelperStatus = QuelboHelperWire::HelperStatus;
    using HelperRelease = QuelboHelperWire::HelperRelease;

    struct State {
        std::optional<HelperStatus> status;        // the last status reply; none after a failed request
        std::optional<HelperRelease> latestRelease; // from the last full check
        bool isChecking = false;
        bool releaseInformationUnavailable = false;
        bool isUpdatePanelPresented = false;
        // A required update the user set aside after its download failed:
        // the Helper's features stay off until it is installed.
        bool requiredUpdateSetAside = false;
    };

    struct Services {
        std::function<QFuture<std::optional<HelperStatus>>()> requestStatus;
        std::function<QFuture<std::optional<HelperRelease>>()> requestLatestRelease;
        QuelboHelperInstallerDownload *installerDownload = nullptr;
        // Runs then after ms milliseconds on the main thread.
        std::function<void(int ms, std::function<void()> then)> wait;
        // Holds the Helper's features off in every window while a required
        // update is set aside.
        QuelboHelperFeatureGate *featureGate = nullptr;
    };

    // The update panel's window, given by the views: shown (or brought
    // forward) with whether it blocks the application, and hidden.
    struct PanelHost {
        std::function<void(bool blocksTheApplication)> show;
        std::function<void()> hide;
    };

    // Over the application's Helper client and installer download.
    static Services defaultServices(QuelboHelperClient &client, QuelboHelperInstallerDownload &download);

    explicit QuelboHelperUpdateCoordinator(Services services, QObject *parent = nullptr);
    ~QuelboHelperUpdateCoordinator() override;

    void setPanelHost(PanelHost host) { panel_ = std::move(host); }

    const State &state() const { return state_; }
    bool isConnected() const;
    std::optional<QString> installedVersion() const;
    bool isUpdateAvailable() const;
    bool isUpdateRequired() const;

    // The status request and the release feed together. A second call while
    // a check runs gets that check's end instead of a check of its own.
    // With presentIfNeeded the update panel comes up when an update is
    // available; a required update's check ends only when its panel closes.
    QFuture<void> checkForUpdates(bool presentIfNeeded);
    // The status request alone; closes the panel once no update is available.
    QFuture<void> refreshStatus();
    // Installs again from a verified archive, or downloads the latest release
    // (asking the feed first when none is known).
    QFuture<void> downloadAndOpenInstaller();
    // The first check 4 s from now, up to three more 5 s apart while the
    // Helper or the feed does not answer, then one a day. Once per instance.
    void startAutomaticChecks();

    void presentUpdatePanel();
    // Without force, a required update's panel stays.
    void closeUpdatePanel(bool force);
    // The panel's download: the panel goes while the user chooses where to
    // save, and comes back to show the download.
    void startUpdateDownload();
    // After a required update's download failed: the panel goes and the
    // Helper's features stay off, saying why, until the update is installed.
    void setRequiredUpdateAside();
    // What the windows say while a required update is set aside.
    static QString setAsideReason();

Q_SIGNALS:
    void changed();
    // The connected Helper's version is not what it was (it came, went or changed).
    void helperStatusDidChange();

private:
    void update(const std::function<void(State &)> &change);
    void handleStatusChange(const std::optional<QString> &previousVersion);
    void finishCheck();
    void quickRecheck(int rechecksMade, bool firstDecision);
    void daily();

    Services services_;
    PanelHost panel_;
    State state_;
    bool panelBlocks_ = false;
    bool automaticChecksStarted_ = false;
    std::shared_ptr<QPromise<void>> runningCheck_;
    bool checkWaitsForPanel_ = false;
    bool wasInstalling_ = false;
};
