/*
 * Draws the bar's bottom rule on each paint in the stored colour; setting a colour schedules the
 * repaint.
 */
#include "QuelboRuledBar.h"

#include "QuelboChromePainting.h"

#include <QPainter>

QuelboRuledBar::QuelboRuledBar(QWidget *parent)
    : QWidget(parent)
{
}

void QuelboRuledBar::setRuleColour(const QColor &colour)
{
    rule_ = colour;
    update();
}

void QuelboRuledBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboChromePainting::drawBottomRule(painter, rect(), rule_);
}
