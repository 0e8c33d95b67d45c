/*
 * Draws one line of coloured text that is shortened in the middle when the widget is narrower than
 * the text. setContent stores the value and colour, sizeHint asks for the full width, and
 * paintEvent elides to whatever width the layout granted.
 */
#include "QuelboProjectStatusLabel.h"

#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QPainter>

namespace {
constexpr qreal fontPoints = 11;
} // namespace

QuelboProjectStatusLabel::QuelboProjectStatusLabel(QWidget *parent)
    : QWidget(parent)
{
    setFont(QuelboStyle::font(fontPoints));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QColor QuelboProjectStatusLabel::colorFor(QuelboProjectStatusColor color, const QPalette &palette)
{
    // Dark or light is judged from the palette's window background, not from a system setting; a
    // lightness of exactly 0.5 counts as light.
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    switch (color) {
    case QuelboProjectStatusColor::secondary: {
        QColor text = palette.color(QPalette::WindowText);
        text.setAlphaF(0.55f);
        return text;
    }
    case QuelboProjectStatusColor::green:
        return dark ? QColor(0x30, 0xd1, 0x58) : QColor(0x1e, 0x8e, 0x3e);
    case QuelboProjectStatusColor::orange:
        return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xc2, 0x6a, 0x00);
    case QuelboProjectStatusColor::red:
        return dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xd7, 0x30, 0x27);
    }
    return palette.color(QPalette::WindowText);
}

void QuelboProjectStatusLabel::setContent(const QString &value, QuelboProjectStatusColor color, const QString &help)
{
    // Only the text feeds the size hint, so a change of colour or help alone repaints without
    // asking for a new layout.
    const bool resized = value != value_;
    value_ = value;
    color_ = color;
    setToolTip(help);
    if (resized)
        updateGeometry();
    update();
}

QString QuelboProjectStatusLabel::shownText() const
{
    return fontMetrics().elidedText(value_, Qt::ElideMiddle, width());
}

QSize QuelboProjectStatusLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(value_) + 1, fontMetrics().height()};
}

QSize QuelboProjectStatusLabel::minimumSizeHint() const
{
    // Room for the ellipsis and a character on either side.
    return {fontMetrics().horizontalAdvance(QStringLiteral("W\u2026W")), fontMetrics().height()};
}

void QuelboProjectStatusLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is worked out from the current palette at each paint, so no stored colour can go
    // stale when the palette changes.
    painter.setPen(colorFor(color_, palette()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
