#include "QuelboRailDivider.h"

#include <QPainter>

QuelboRailDivider::QuelboRailDivider(const QuelboInk &ink, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
{
    setFixedSize(24, 13);
    setFocusPolicy(Qt::NoFocus);
}

void QuelboRailDivider::setInk(const QuelboInk &ink)
{
    ink_ = ink;
    update();
}

void QuelboRailDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 6, 24, 1), ink_.dividerLine());
}
