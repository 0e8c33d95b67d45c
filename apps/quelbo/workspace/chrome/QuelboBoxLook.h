#pragma once

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QColor>
#include <QMargins>
#include <QRectF>

class QPainter;

// How a rounded box is drawn: a fill, an outline drawn inside its edge and
// the radius of its corners. The outline takes room like a style sheet's
// border does: content keeps `borderWidth` away from each edge, whatever
// the outline's colour.
struct QuelboBoxLook {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    int borderWidth = 0;
    int radius = QuelboRadius::control;

    // The room between the box's edge and its content: the padding and the outline.
    QMargins contentMargins(const QMargins &padding) const;
    // The fill, then the outline over it (a translucent outline shows the fill through).
    void paint(QPainter &painter, const QRectF &box) const;

    bool operator==(const QuelboBoxLook &) const = default;
};
