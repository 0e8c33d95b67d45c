/*
 * Turns down every check; canCheckForUpdatesChanged is not emitted here, as the answer stays
 * false.
 */
#include "libs/platform/QuelboSoftwareUpdater.h"

QuelboSoftwareUpdater::QuelboSoftwareUpdater(QObject *parent)
    : QObject(parent)
{
}

QuelboSoftwareUpdater::~QuelboSoftwareUpdater() = default;

bool QuelboSoftwareUpdater::canCheckForUpdates() const { return false; }

void QuelboSoftwareUpdater::checkForUpdates() {}
