/*
 * Turns one set of inputs into the texts, rows and button states of the update panel, without
 * keeping anything between calls. The release decides the subtitle and the rows, the download's
 * state decides the status line, and both together decide the buttons. The same inputs give an
 * equal result, so the panel can ask again after any change.
 */
#include "QuelboHelperUpdatePanelContent.h"

QuelboHelperUpdatePanelContent QuelboHelperUpdatePanelContent::make(const Inputs &in)
{
    QuelboHelperUpdatePanelContent c;
    const auto &release = in.latestRelease;
    const auto &download = in.download;
    c.title = in.updateRequired ? QStringLiteral("Required Quelbo Helper Update") : QStringLiteral("Quelbo Helper Update");
    if (!release)
        c.subtitle = QStringLiteral("Stable release information is temporarily unavailable.");
    else if (in.updateRequired)
        c.subtitle = QStringLiteral("Version ") + release->version
                     + QStringLiteral(" is required. Update Helper before continuing to use Helper-backed features.");
    else
        c.subtitle = QStringLiteral("Version ") + release->version + QStringLiteral(" is ready to replace Helper ")
                     + in.installedVersion.value_or(QStringLiteral("currently installed")) + QStringLiteral(".");

    if (release) {
        c.rows.append({QStringLiteral("Installed"), in.installedVersion.value_or(QStringLiteral("Not installed"))});
        c.rows.append({QStringLiteral("Available"), release->version, true});
        if (release->isMandatory())
            c.rows.append({QStringLiteral("Policy"), QStringLiteral("Required"), true});
    }

    // The first match wins, so work in progress hides an error or message still kept from before,
    // and an error hides a plain message.
    if (download.isOpening) {
        c.status = Status::installing;
        c.statusText = QStringLiteral("Installing Helper\u2026");
    } else if (download.isDownloading) {
        c.status = Status::downloading;
        // The fraction is cut, not rounded: a progress of 0.427 gives 42.7 and shows as 42%, so
        // 100% appears once progress reaches 1.
        c.statusText = QStringLiteral("Downloading\u2026 %1%").arg(qint64(download.progress * 100));
    } else if (download.isVerifying) {
        c.status = Status::verifying;
        c.statusText = QStringLiteral("Verifying download\u2026");
    } else if (download.errorMessage) {
        c.status = Status::failure;
        c.statusText = *download.errorMessage;
    } else if (download.statusMessage) {
        c.status = Status::notice;
        c.statusText = *download.statusMessage;
    }

    // Running work can be cancelled, and an optional update can be put off. A required update that
    // is idle and has not failed matches no branch and keeps Secondary::none, so the panel then
    // offers no second button.
    if (download.isBusy())
        c.secondary = download.isOpening ? Secondary::cancel : Secondary::cancelDownload;
    else if (!in.updateRequired)
        c.secondary = Secondary::later;
    else if (download.errorMessage)
        // A required update that cannot be had now must not lock the user
        // out of the rest of the application.
        c.secondary = Secondary::setAside;

    c.primaryTitle = download.installerPath ? QStringLiteral("Install Again") : QStringLiteral("Download and Install");
    // Needs a known release even for "Install Again", and stays off during running work so a
    // second start cannot overlap it.
    c.primaryEnabled = !download.isBusy() && release.has_value();
    // The texts after an install ask the user to choose Check Again.
    c.checkAgain = !download.isBusy() && download.installerPath && (download.hasOpenedInstaller || download.errorMessage);
    return c;
}

QString QuelboHelperUpdatePanelContent::secondaryTitle(Secondary secondary)
{
    // There is no default branch, so a compiler can warn when a new enumerator has no title; none
    // gives an empty string.
    switch (secondary) {
    case Secondary::cancel:
        return QStringLiteral("Cancel");
    case Secondary::cancelDownload:
        return QStringLiteral("Cancel Download");
    case Secondary::later:
        return QStringLiteral("Later");
    case Secondary::setAside:
        return QStringLiteral("Continue Without Helper");
    case Secondary::none:
        break;
    }
    return {};
}

QString QuelboHelperUpdatePanelContent::caption()
{
    return QStringLiteral("Choose where to save the release archive. Quelbo verifies it with SHA-256, then installs the "
                          "Helper program from it and starts it.");
}
