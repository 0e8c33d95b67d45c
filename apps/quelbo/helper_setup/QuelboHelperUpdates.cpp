/*
 * Makes the download first, because the coordinator's services keep a pointer to it.
 */
#include "QuelboHelperUpdates.h"

QuelboHelperUpdates::QuelboHelperUpdates(QuelboHelperClient &client)
    : download_(QuelboHelperInstallerDownload::defaultServices(client))
    , coordinator_(QuelboHelperUpdateCoordinator::defaultServices(client, download_))
{
}
