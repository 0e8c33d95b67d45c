#include "QuelboDockBar.h"

#include <QHBoxLayout>
#include <QPainter>

QuelboDockBar::QuelboDockBar(int height, int inset, int spacing, Rule rule, QWidget *parent)
    : QWidget(parent)
    , row_(new QHBoxLayout(this))
    , rule_(rule)
{
    setFixedHeight(height);
    row_->setContentsMargins(inset, rule == Rule::top ? 1 : 0, inset, rule == Rule::bottom ? 1 : 0);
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
    const int y = rule_ == Rule::top ? 0 : height() - 1;
    painter.fillRect(QRect(0, y, width(), 1), ruleColour_);
}

QuelboElidedLabel::QuelboElidedLabel(Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent)
    , mode_(mode)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void QuelboElidedLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void QuelboElidedLabel::setColour(const QColor &colour)
{
    colour_ = colour;
    update();
}

QString QuelboElidedLabel::shownText() const { return fontMetrics().elidedText(text_, mode_, width()); }

QSize QuelboElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text_) + 1, fontMetrics().height()};
}

QSize QuelboElidedLabel::minimumSizeHint() const { return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 3, fontMetrics().height()}; }

void QuelboElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(colour_);
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}
