#include "QuelboElidedLabel.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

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

int QuelboElidedLabel::lineHeight(const QFontMetrics &metrics)
{
    // The underscore's own box, below the baseline, whatever the font says its descent is.
    return metrics.ascent() + std::max(metrics.descent(), metrics.boundingRect(QLatin1Char('_')).bottom() + 1);
}

QSize QuelboElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text_) + 1, lineHeight(fontMetrics())};
}

QSize QuelboElidedLabel::minimumSizeHint() const { return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 3, lineHeight(fontMetrics())}; }

void QuelboElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(colour_);
    // The line's box centred in the label, the text on its baseline.
    const QFontMetrics metrics = fontMetrics();
    painter.drawText(QPoint(0, (height() - lineHeight(metrics)) / 2 + metrics.ascent()), shownText());
}
