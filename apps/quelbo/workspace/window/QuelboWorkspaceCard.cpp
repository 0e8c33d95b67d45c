/*
 * Paints a rounded panel with a hairline border, either as a widget of its own or, through the
 * static paintCard, on behalf of another widget.
 */
#include "QuelboWorkspaceCard.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPainter>
#include <QPainterPath>

QuelboWorkspaceCard::QuelboWorkspaceCard(const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void QuelboWorkspaceCard::setColors(const QuelboChromeColors &ink)
{
    if (ink_ == ink)
        return;
    ink_ = ink;
    update();
}

void QuelboWorkspaceCard::paintCard(QPainter &painter, const QRectF &bounds, const QuelboChromeColors &ink)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, ink.colour(QuelboColourRole::panel));
    painter.setPen(QPen(ink.colour(QuelboColourRole::hairline), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen one unit wide is centred on its path, so the half-unit inset keeps the whole stroke
    // inside the bounds; the radius shrinks equally to stay concentric with the fill.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
}

void QuelboWorkspaceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCard(painter, rect(), ink_);
}

