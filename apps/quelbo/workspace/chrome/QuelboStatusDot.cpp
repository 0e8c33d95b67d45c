#include "QuelboStatusDot.h"

#include <QPainter>

QuelboStatusDot::QuelboStatusDot(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(6, 6);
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
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(QRectF(rect()));
}
