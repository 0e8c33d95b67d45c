/*
 * Finds the memory among the place's direct children or makes it there, so it lives as long as the
 * place; kept() clears the launch flags on a copy.
 */
#include "QuelboServicesPlaceMemory.h"

QuelboServicesPlaceMemory::QuelboServicesPlaceMemory(QObject *place)
    : QObject(place)
{
}

QuelboServicesPlaceMemory &QuelboServicesPlaceMemory::of(QObject &place)
{
    if (auto *kept = place.findChild<QuelboServicesPlaceMemory *>(QString(), Qt::FindDirectChildrenOnly))
        return *kept;
    return *new QuelboServicesPlaceMemory(&place);
}

QuelboServicesSurfaceState QuelboServicesPlaceMemory::kept() const
{
    QuelboServicesSurfaceState state = state_;
    state.setDockerLaunching(false);
    state.setDockerLaunchRefused(false);
    return state;
}
