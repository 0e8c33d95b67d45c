#include "QuelboSelectionEdge.h"

#include <QPainter>
#include <QPainterPath>

QuelboSelectionEdge::QuelboSelectionEdge(const QuelboInk &ink, qreal width, qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
    , width_(width)
    , cornerRadius_(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void QuelboSelectionEdge::setInk(const QuelboInk &ink)
{
    ink_ = ink;
    update();
}

void QuelboSelectionEdge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF strip = rtl ? QRectF(width() - width_, 0, width_, height()) : QRectF(0, 0, width_, height());
    painter.setClipRect(strip);
    QPainterPath row;
    row.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    painter.fillPath(row, ink_.palette.gold);
}
