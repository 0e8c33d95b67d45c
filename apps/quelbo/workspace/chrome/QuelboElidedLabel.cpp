#include "QuelboElidedLabel.h"

#include <QEvent>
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
    updateTip();
    update();
}

QString QuelboElidedLabel::tooltipFor(const QString &whole, const QString &own, bool elided)
{
    if (!elided || whole.isEmpty() || own.contains(whole))
        return own;
    return own.isEmpty() ? whole : whole + u'\n' + own;
}

void QuelboElidedLabel::updateTip()
{
    // A tooltip given by the owner is kept; only the one shown for the cut text follows the width.
    if (!toolTip().isEmpty() && toolTip() != shownTip_)
        return;
    shownTip_ = isElided() ? text_ : QString();
    setToolTip(shownTip_);
}

void QuelboElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTip();
}

void QuelboElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateTip();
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
