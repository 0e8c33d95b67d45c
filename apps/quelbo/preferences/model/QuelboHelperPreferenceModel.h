#pragma once

#include "libs/helper_protocol/QuelboHelperMaintenanceTypes.h"
#include "libs/helper_protocol/QuelboHelperReleaseTypes.h"
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QuelboHelperClient;
class QuelboHelperInstallerDownload;
class QuelboHelperUpdateCoordinator;
class QuelboHelperUpdates;

// What the Helper and MCP settings panes know about the installed Quelbo
// Helper, and the Helper actions they offer: refresh, install, the MCP
// switch, uninstall and restart. Status and release come from the
// process-wide update coordinator; every request goes through the Helper
// client. Each pane owns one; it lives on the main thread and reports
// everything through its state, never by failing.
class QuelboHelperPreferenceModel final : public QObject {
    Q_OBJECT

public:
    using HelperStatus = QuelboHelperWire::HelperStatus;
    using HelperTechnicalStatus = QuelboHelperWire::HelperTechnicalStatus;
    using HelperRelease = QuelboHelperWire::HelperRelease;

    struct State {
        std::optional<HelperStatus> status;
        std::optional<HelperTechnicalStatus> technicalStatus;
        std::optional<QString> technicalStatusError;
        std::optional<HelperRelease> latestRelease;
        bool isRefreshing = false;
        bool isRestarting = false;
        bool isUninstalling = false;
        bool isChangingMCPState = false;
        std::optional<QString> uninstallMessage;
        std::optional<QString> uninstallError;
        std::optional<QString> restartMessage;
        std::optional<QString> restartError;
        std::optional<QString> mcpMessage;
        std::optional<QString> mcpError;
    };

    struct Services {
        QuelboHelperClient *client = nullptr;
        QuelboHelperUpdateCoordinator *coordinator = nullptr;
        QuelboHelperInstallerDownload *installerDownload = nullptr;
        // Runs then after ms milliseconds on the main thread.
        std::function<void(int ms, std::function<void()> then)> wait;
        // The Helper program the application is set up to reach; the MCP
        // program is installed beside it.
        QString helperExecutablePath;
    };

    static Services defaultServices(QuelboHelperClient &client, QuelboHelperUpdates &updates);

    explicit QuelboHelperPreferenceModel(Services services, QObject *parent = nullptr);
    ~QuelboHelperPreferenceModel() override;

    const State &state() const { return state_; }

    // Derived from the state on every read.
    bool isConnected() const;
    bool isUnverified() const;
    std::optional<QString> installedVersion() const;
    bool updateAvailable() const;
    bool isMCPInstalled() const;
    bool isMCPEnabled() const;
    bool supportsHelperControls() const; // connected Helper 0.3.3 or later
    bool supportsRestart() const;        // connected Helper 0.3.7 or later
    QString mcpExecutablePath() const;

    // Each does nothing when its own operation already runs (or, for the
    // Helper actions, when the Helper cannot take it).
    void refresh();
    void installHelper();
    void setMCPEnabled(bool enabled);
    void uninstallHelper();
    void restartHelper();

    // The restart poll: attempts, and the pause before each.
    static constexpr int restartAttempts = 40;
    static constexpr int restartPollMs = 250;
    static constexpr int uninstallSettleMs = 1500;

Q_SIGNALS:
    void changed();

private:
    void update(const std::function<void(State &)> &change);
    void restartAttempt(int attemptsLeft, std::optional<qint32> previousProcess);

    Services services_;
    State state_;
};

// True when version is the same as minimum or newer, comparing runs of
// digits as numbers (0.3.10 is newer than 0.3.9).
bool quelboHelperVersionAtLeast(const QString &version, const QString &minimum);
