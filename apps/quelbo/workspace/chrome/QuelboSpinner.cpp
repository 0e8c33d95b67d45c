/*
 * Turns an arc by stepping an angle on a timer that runs between the show and hide events. Each
 * step asks for a repaint, and painting reads the angle.
 */
#include "QuelboSpinner.h"

#include "QuelboChromeColors.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPainter>

QuelboSpinner::QuelboSpinner(int size, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 30 degrees every 80 ms is a full turn in 12 steps, 960 ms.
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void QuelboSpinner::setColour(const QColor &colour)
{
    colour_ = colour;
    update();
}

void QuelboSpinner::showEvent(QShowEvent *) { timer_.start(); }

void QuelboSpinner::hideEvent(QHideEvent *) { timer_.stop(); }

void QuelboSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen scales with the frame: 1.6 at 10 pixels, 2 at 16.
    const qreal pen = qMax(1.6, width() / 8.0);
    const QColor colour = colour_.isValid() ? colour_ : QuelboChromeColors::current(this).colour(QuelboColourRole::muted);
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = pen / 2 + 0.2;
    // Angles are in sixteenths of a degree and grow counter-clockwise, so the negated start turns
    // the arc clockwise.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle_ * 16, 270 * 16);
}
