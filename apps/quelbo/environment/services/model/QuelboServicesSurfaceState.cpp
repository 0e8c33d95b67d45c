/*
 * Each selection made through the Docker tree also brings Docker forward as the shown service, so
 * service and detail change together, while opening or closing a group leaves both alone.
 */
#include "QuelboServicesSurfaceState.h"

void QuelboServicesSurfaceState::selectDockerOverview()
{
    selectedService_ = QuelboServiceKind::docker;
    dockerSelection_ = QuelboDockerSelection::overview();
}

void QuelboServicesSurfaceState::selectDockerItem(const QuelboDockerSelection &selection)
{
    selectedService_ = QuelboServiceKind::docker;
    dockerSelection_ = selection;
}

void QuelboServicesSurfaceState::toggleGroup(QuelboDockerGroup group)
{
    // remove() returns false for a group that was closed, and only then is it inserted.
    if (!expandedGroups_.remove(int(group)))
        expandedGroups_.insert(int(group));
}
