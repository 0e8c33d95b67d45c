#include "QuelboElidedLabel.h"

#include <QPainter>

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
