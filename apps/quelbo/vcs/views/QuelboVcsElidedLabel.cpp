/*
 * Paints a single line of text cut to the widget's current width. The full text is kept and the
 * elision is worked out again at each paint, so widening the label brings the hidden part back.
 */
#include "QuelboVcsElidedLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

QuelboVcsElidedLabel::QuelboVcsElidedLabel(Qt::TextElideMode mode, const QFont &font, const QColor &colour, QWidget *parent)
    : QWidget(parent)
    , mode_(mode)
    , colour_(colour)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void QuelboVcsElidedLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    // The size hint depends on the text, so the layout has to ask for it again; a new colour needs
    // only a repaint.
    updateGeometry();
    update();
}

void QuelboVcsElidedLabel::setColour(const QColor &colour)
{
    colour_ = colour;
    update();
}

QString QuelboVcsElidedLabel::shownText() const
{
    return QFontMetricsF(font()).elidedText(text_, mode_, width());
}

QSize QuelboVcsElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounding up and adding one keeps the text whole at its hinted width: an advance of 41.2
    // gives 43.
    return QSize(qCeil(metrics.horizontalAdvance(text_)) + 1, qCeil(metrics.height()));
}

QSize QuelboVcsElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // Three ellipses wide whatever the text, so a layout may shrink the label far below its full
    // length.
    return QSize(qCeil(metrics.horizontalAdvance(QStringLiteral("\u2026"))) * 3, qCeil(metrics.height()));
}

void QuelboVcsElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(colour_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
