#pragma once

#include "QuelboHelperInstallerDownload.h"
#include "QuelboHelperUpdateCoordinator.h"

class QuelboHelperClient;

// The application's one installer download and update coordinator, made
// over its Helper client and handed to every sheet, pane and window that
// offers to install or update the Helper. Whoever makes it keeps it for as
// long as they are shown, and the client longer.
class QuelboHelperUpdates final {
public:
    explicit QuelboHelperUpdates(QuelboHelperClient &client);
    QuelboHelperUpdates(const QuelboHelperUpdates &) = delete;
    QuelboHelperUpdates &operator=(const QuelboHelperUpdates &) = delete;

    QuelboHelperInstallerDownload &download() { return download_; }
    QuelboHelperUpdateCoordinator &coordinator() { return coordinator_; }

private:
    // The coordinator follows the download, so it goes first.
    QuelboHelperInstallerDownload download_;
    QuelboHelperUpdateCoordinator coordinator_;
};
