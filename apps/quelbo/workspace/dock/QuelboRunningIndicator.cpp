/*
 * Draws a dot whose opacity follows one animation that turns round at each end. Showing the widget
 * starts the animation and hiding it stops it. Each step stores opacity_ and asks for a repaint,
 * where paintEvent applies it.
 */
#include "QuelboRunningIndicator.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPainter>
#include <QVariantAnimation>

QuelboRunningIndicator::QuelboRunningIndicator(const QColor &colour, QWidget *parent)
    : QWidget(parent)
    , colour_(colour)
    , animation_(new QVariantAnimation(this))
{
    setFixedSize(QuelboControlSize::dot, QuelboControlSize::dot);
    setAccessibleName(QString()); // decoration only
    animation_->setStartValue(1.0);
    animation_->setEndValue(0.25);
    animation_->setDuration(700);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        opacity_ = value.toReal();
        update();
    });
    // Ease out to the faded phase and back, for ever.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        animation_->setDirection(animation_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                        : QAbstractAnimation::Forward);
        // The direction is flipped first because start() on a backward run begins at the end
        // value: after 1.0 to 0.25 the next run climbs from 0.25. A hidden dot waits for showEvent
        // instead.
        if (isVisible())
            animation_->start();
    });
}

void QuelboRunningIndicator::setColour(const QColor &colour)
{
    colour_ = colour;
    update();
}

void QuelboRunningIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    faded_ = true;
    if (animation_->state() != QAbstractAnimation::Running)
        animation_->start();
}

void QuelboRunningIndicator::hideEvent(QHideEvent *event)
{
    animation_->stop();
    QWidget::hideEvent(event);
}

void QuelboRunningIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor colour = colour_;
    // The fade multiplies the colour's own alpha, so a colour at 0.8 goes down to 0.2, not to
    // 0.25.
    colour.setAlphaF(colour.alphaF() * opacity_);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(rect()));
}
