/*
 * Turns the Helper model's state and the installer download's state into plain values for a widget
 * to lay out, keeping nothing between calls. make() starts from default content and fills it
 * section by section: connection, installation, diagnostics, restart and removal. Several sections
 * are chains of conditions where more than one can hold at once, so the order of the branches
 * decides what the user sees. The two formatting functions supply texts for the diagnostics rows.
 */
#include "QuelboHelperPaneContent.h"

#include "apps/quelbo/preferences/model/QuelboHelperPreferenceModel.h"

#include <QLocale>

// Keeps at most two units and cuts off the rest: 3599 gives 59m 59s, 3600 gives 1h 0m, and 3725
// gives 1h 2m with its 5 seconds dropped. Hours are the largest unit, so 90000 reads 25h 0m.
QString quelboHelperUptimeText(qint64 seconds)
{
    // A negative uptime counts as zero and reads 0s.
    const qint64 n = std::max<qint64>(seconds, 0);
    const qint64 minutes = (n % 3600) / 60;
    if (n < 60)
        return QStringLiteral("%1s").arg(n % 60);
    if (n < 3600)
        return QStringLiteral("%1m %2s").arg(minutes).arg(n % 60);
    return QStringLiteral("%1h %2m").arg(n / 3600).arg(minutes);
}

// The C locale keeps the text the same whatever the user's regional settings, and a precision of 0
// rounds to whole units.
QString quelboHelperByteCountText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

QuelboHelperPaneContent QuelboHelperPaneContent::make(const QuelboHelperPreferenceModel &model,
                                                      const QuelboHelperInstallerDownload::State &download)
{
    using T = Tone;
    const auto &s = model.state();
    const bool connected = model.isConnected();
    const bool update = model.updateAvailable();
    const std::optional<QString> version = model.installedVersion();
    QuelboHelperPaneContent c;

    c.connected = connected;
    // The checking title needs a refresh with no status yet. Once a status is there, a later
    // refresh keeps the title it had, and only the Refresh button shows the activity.
    if (s.isRefreshing && !s.status)
        c.connectionTitle = QStringLiteral("Checking Helper\u2026");
    else if (connected)
        c.connectionTitle = QStringLiteral("Helper connected");
    else if (model.isUnverified())
        c.connectionTitle = QStringLiteral("Helper could not be verified");
    else
        c.connectionTitle = QStringLiteral("Helper is not connected");
    // Chosen by version, apart from the title: while a first check runs with no version known, the
    // last two sentences can stand under the checking title.
    if (version)
        c.connectionDetail = update ? QStringLiteral("Version %1 is running; an update is available.").arg(*version)
                                    : QStringLiteral("Version %1 is running and ready.").arg(*version);
    else if (model.isUnverified())
        c.connectionDetail = QStringLiteral("Download and install the Helper again, then click Refresh.");
    else
        c.connectionDetail = QStringLiteral("The embedded Python runtime still works without Helper.");
    c.refreshTitle = s.isRefreshing ? QStringLiteral("Checking") : QStringLiteral("Refresh");
    c.refreshEnabled = !s.isRefreshing;

    // Hidden only when nothing is left to do: connected, no update, no download at work and no
    // download error. The Reinstall headline below is therefore seen only while a download runs or
    // after one failed, since a connected Helper without an update hides the section otherwise.
    c.showsInstallation = !(connected && !update && !download.isBusy() && !download.errorMessage);
    c.installHeadline = update      ? QStringLiteral("Update Quelbo Helper")
                        : connected ? QStringLiteral("Reinstall Quelbo Helper")
                                    : QStringLiteral("Install Quelbo Helper");
    if (!s.latestRelease)
        c.installCaption = QStringLiteral("Download the Helper release, then return here and click Refresh.");
    else if (s.latestRelease->minimumMacOSVersion.isEmpty())
        c.installCaption = QStringLiteral("Latest stable release: %1.").arg(s.latestRelease->version);
    else
        c.installCaption = QStringLiteral("Latest stable release: %1, for macOS %2 or later.")
                               .arg(s.latestRelease->version, s.latestRelease->minimumMacOSVersion);
    // An installer already on disk comes before the other cases, so a finished download is offered
    // for opening even while an update is pending.
    c.downloadTitle = download.installerPath ? QStringLiteral("Open Installer Again")
                      : update                ? QStringLiteral("Download Update")
                      : connected             ? QStringLiteral("Download Again")
                                              : QStringLiteral("Download Helper");
    // Opening a downloaded installer needs no release information; starting a download does, so
    // without either the button stays disabled.
    c.downloadEnabled = !download.isBusy() && (download.installerPath || s.latestRelease);
    c.downloadOpensUpdatePanel = update;
    // Activity comes before outcome: an error or status message still held from earlier stays out
    // of sight while a download or its verification runs.
    if (download.isDownloading) {
        c.downloadProgress = download.progress;
        // Progress is a fraction and the cast cuts off decimals, so 0.426 shows 42% and 100%
        // appears only at 1.0.
        c.installerLine = Line{QStringLiteral("Downloading\u2026 %1%").arg(int(download.progress * 100)), {}, T::secondary};
    } else if (download.isVerifying) {
        c.installerLine = Line{QStringLiteral("Verifying the downloaded Helper\u2026"), QStringLiteral("checkmark.shield"), T::secondary};
    } else if (download.errorMessage) {
        c.installerLine = Line{*download.errorMessage, QStringLiteral("exclamationmark.triangle.fill"), T::failure};
    } else if (download.statusMessage) {
        c.installerLine = Line{*download.statusMessage, QStringLiteral("checkmark.circle.fill"), T::success};
    }

    // Exactly one of the rows, the reading flag and the notice gets set. Rows already read stay up
    // during a refresh, and an error shows only when there are no rows and no refresh is running.
    if (s.technicalStatus) {
        const auto &t = *s.technicalStatus;
        c.diagnosticsRows = {
            {QStringLiteral("XPC channel"), t.transport},
            {QStringLiteral("Service"), t.serviceIdentifier},
            {QStringLiteral("Process"), QStringLiteral("PID %1 \u00b7 up %2").arg(t.processIdentifier).arg(quelboHelperUptimeText(t.uptimeSeconds))},
            {QStringLiteral("Active commands"), QString::number(t.activeProcessCount)},
            {QStringLiteral("Queued stops"), QString::number(t.queuedCancellationCount)},
            {QStringLiteral("Terminal sessions"), QStringLiteral("%1 / %2").arg(t.terminalSessionCount).arg(t.terminalSessionLimit)},
            {QStringLiteral("Git channel"), t.gitCommandChannel},
            {QStringLiteral("Output safety limit"), quelboHelperByteCountText(t.outputLimitBytes)},
        };
    } else if (s.isRefreshing) {
        c.readingDiagnostics = true;
    } else if (s.technicalStatusError) {
        c.diagnosticsNotice = Line{*s.technicalStatusError, QStringLiteral("exclamationmark.triangle.fill"), T::warning};
    } else {
        c.diagnosticsNotice = Line{QStringLiteral("Connect Helper to read its live technical status."), QStringLiteral("wave.3.right.slash"), T::secondary};
    }
    c.showsRestart = model.supportsRestart();
    c.restartBusy = s.isRestarting;
    c.restartEnabled = connected && !s.isRefreshing;
    // A message wins over an error if the model holds both.
    if (s.restartMessage)
        c.restartResult = Line{*s.restartMessage, QStringLiteral("checkmark.circle.fill"), T::success};
    else if (s.restartError)
        c.restartResult = Line{*s.restartError, QStringLiteral("exclamationmark.triangle.fill"), T::failure};

    // After an uninstall the Helper no longer connects, so the stored message or error is what
    // keeps the section, and with it the result, on screen.
    c.showsRemove = connected || s.uninstallMessage || s.uninstallError;
    c.uninstallBusy = s.isUninstalling;
    // The button gives way to the busy display while uninstalling, and is absent without a
    // connection even if the section still shows a result.
    c.showsUninstallButton = !s.isUninstalling && connected;
    c.uninstallEnabled = model.supportsHelperControls();
    c.uninstallHelp = c.uninstallEnabled ? QStringLiteral("Remove the entire Quelbo Helper installation.")
                                         : QStringLiteral("Helper 0.3.3 or later is required for in-app uninstall.");
    if (connected && !model.supportsHelperControls())
        c.uninstallNote = Line{QStringLiteral("Update to Helper 0.3.3 or later before uninstalling it from the app."), QStringLiteral("info.circle"), T::secondary};
    if (s.uninstallMessage)
        c.uninstallMessage = Line{*s.uninstallMessage, QStringLiteral("checkmark.circle.fill"), T::success};
    if (s.uninstallError)
        c.uninstallError = Line{*s.uninstallError, QStringLiteral("exclamationmark.triangle.fill"), T::failure};
    return c;
}
