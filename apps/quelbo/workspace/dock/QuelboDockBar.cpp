/*
 * A fixed-height row that paints an optional fill and a rule on one edge beneath the widgets added
 * through row().
 */
#include "QuelboDockBar.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QHBoxLayout>
#include <QPainter>

QuelboDockBar::QuelboDockBar(int height, int inset, int spacing, Rule rule, QWidget *parent)
    : QWidget(parent)
    , row_(new QHBoxLayout(this))
    , rule_(rule)
{
    setFixedHeight(height);
    // The margin on the rule's edge keeps the row's widgets off the line that paintEvent draws
    // there.
    row_->setContentsMargins(inset, rule == Rule::top ? QuelboSpacing::hairline : 0, inset, rule == Rule::bottom ? QuelboSpacing::hairline : 0);
    row_->setSpacing(spacing);
}

void QuelboDockBar::setColours(const QColor &rule, const QColor &fill)
{
    ruleColour_ = rule;
    fill_ = fill;
    update();
}

void QuelboDockBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (fill_.alpha() > 0)
        painter.fillRect(rect(), fill_);
    // At height 28, a bottom rule sits at y 27.
    const int y = rule_ == Rule::top ? 0 : height() - 1;
    painter.fillRect(QRect(0, y, width(), 1), ruleColour_);
}
