/*
 * Draws an antialiased circle filling the widget's fixed square; a new colour is stored and
 * followed by a repaint.
 */
#include "QuelboStatusDot.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPainter>

QuelboStatusDot::QuelboStatusDot(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(QuelboControlSize::dot, QuelboControlSize::dot);
}

void QuelboStatusDot::setColour(const QColor &colour)
{
    colour_ = colour;
    update();
}

void QuelboStatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen, no outline reaches past the square's edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(QRectF(rect()));
}
