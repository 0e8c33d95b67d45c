#include "QuelboBoxLook.h"

#include "QuelboChromePainting.h"

#include <QPainter>

#include <algorithm>

QMargins QuelboBoxLook::contentMargins(const QMargins &padding) const
{
    return padding + QMargins(borderWidth, borderWidth, borderWidth, borderWidth);
}

void QuelboBoxLook::paint(QPainter &painter, const QRectF &box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QuelboChromePainting::fillRounded(painter, box, radius, fill);
    if (borderWidth > 0 && border.alpha() > 0) {
        // Stroked on a path half the line inside the edge, so the whole line
        // falls within the box and its corners follow the fill's.
        const qreal half = borderWidth / 2.0;
        const qreal inner = std::max<qreal>(0, radius - half);
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), inner, inner);
    }
    painter.restore();
}
