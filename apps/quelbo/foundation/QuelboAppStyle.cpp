#include "QuelboAppStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

QuelboAppStyle::QuelboAppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void QuelboAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorRadioButton && element != PE_IndicatorCheckBox)
        return;
    if (option->palette.color(QPalette::Window).lightness() >= 128)
        return;
    QColor ring = option->palette.color(QPalette::WindowText);
    ring.setAlphaF(option->state & State_Enabled ? 0.45 : 0.22);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(ring, 1));
    if (element == PE_IndicatorRadioButton) {
        // The circle Fusion draws its outline on.
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QRect box = option->rect;
        const QPointF centre = QRectF(box).center();
        const qreal radius = (box.width() + (box.width() + 1) % 2) / 2.0 - 0.5;
        painter->drawEllipse(centre, radius, radius);
    } else {
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
