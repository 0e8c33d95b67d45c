#pragma once

#include "OfflineHelperClient.h"

#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"

// The installer download and update coordinator over the offline client,
// for the panes and sheets of a test that has no Helper of its own. It
// lives as long as the process, as the panes registered with it may.
inline QuelboHelperUpdates &offlineHelperUpdates()
{
    static auto *updates = new QuelboHelperUpdates(offlineHelperClient());
    return *updates;
}
