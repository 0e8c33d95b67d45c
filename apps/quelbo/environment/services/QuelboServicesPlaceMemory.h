#pragma once

#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceState.h"

#include <QObject>

// What a services surface leaves in its place (the window's side column,
// the dock) for the surface made there after it: a theme change makes the
// surface again, and what the user chose and opened stays chosen and open.
// A launch under way is not kept: it belongs to the surface that began it.
class QuelboServicesPlaceMemory : public QObject {
    Q_OBJECT
public:
    // The memory of this place, made the first time it is asked for.
    static QuelboServicesPlaceMemory &of(QObject &place);

    QuelboServicesSurfaceState kept() const;
    void keep(const QuelboServicesSurfaceState &state) { state_ = state; }

private:
    explicit QuelboServicesPlaceMemory(QObject *place);

    QuelboServicesSurfaceState state_;
};
