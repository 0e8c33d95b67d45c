/*
 * Adjusts what Fusion measures and paints: a push button may come out wider than Fusion asks, and
 * radio buttons and check boxes on dark windows get a second outline. Both overrides call the
 * proxied style first and build on its result. Other primitives and content types pass through
 * unchanged.
 */
#include "QuelboAppStyle.h"

#include "QuelboStyle.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

QuelboAppStyle::QuelboAppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int QuelboAppStyle::pushButtonTextMargin() { return QuelboSpacing::medium; }

QSize QuelboAppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                       const QWidget *widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (type == CT_PushButton)
        size.setWidth(std::max(size.width(), contentsSize.width() + 2 * pushButtonTextMargin()));
    return size;
}

void QuelboAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorRadioButton && element != PE_IndicatorCheckBox)
        return;
    // Window lightness runs from 0 to 255; 128 or more counts as light and keeps Fusion's outline.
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
        // An even width is first raised to the next odd one, then half the pen's width comes off:
        // 14 gives 15 / 2 - 0.5 = 7, 13 gives 6.
        const qreal radius = (box.width() + (box.width() + 1) % 2) / 2.0 - 0.5;
        painter->drawEllipse(centre, radius, radius);
    } else {
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
        // smaller rectangle.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
