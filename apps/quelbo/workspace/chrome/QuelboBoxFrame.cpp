/*
 * Paints a look over the whole widget and turns its outline's width into contents margins for the
 * layout.
 */
#include "QuelboBoxFrame.h"

#include <QPainter>

QuelboBoxFrame::QuelboBoxFrame(QWidget *parent) : QWidget(parent) {}

void QuelboBoxFrame::setLook(const QuelboBoxLook &look)
{
    look_ = look;
    setContentsMargins(look_.contentMargins({}));
    update();
}

void QuelboBoxFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    look_.paint(painter, rect());
}
