/*
 * Paints one line of coloured text, cut in the middle when the widget is too narrow. setContent
 * stores the text and colour and requests the layout and repaint they need; the size hints and
 * painting work from the stored values.
 */
#include "QuelboProjectStatusLabel.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QPainter>

namespace {
constexpr qreal fontPoints = QuelboTextSize::body;
} // namespace

QuelboProjectStatusLabel::QuelboProjectStatusLabel(QWidget *parent)
    : QWidget(parent)
{
    setFont(QuelboStyle::font(fontPoints));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QColor QuelboProjectStatusLabel::colorFor(QuelboProjectStatusColor color, const QPalette &palette)
{
    // A window colour with lightness below one half counts as dark: #202020 has about 0.13 and
    // selects the dark status colours.
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    switch (color) {
    case QuelboProjectStatusColor::secondary: {
        QColor text = palette.color(QPalette::WindowText);
        text.setAlphaF(0.55f);
        return text;
    }
    case QuelboProjectStatusColor::green:
        return QuelboAppThemes::statusColours(dark).success;
    case QuelboProjectStatusColor::orange:
        return QuelboAppThemes::statusColours(dark).warning;
    case QuelboProjectStatusColor::red:
        return QuelboAppThemes::statusColours(dark).error;
    }
    return palette.color(QPalette::WindowText);
}

void QuelboProjectStatusLabel::setContent(const QString &value, QuelboProjectStatusColor color, const QString &help)
{
    // Compared before value_ is overwritten. Only the text affects the size hint, so a change of
    // colour or help does not disturb the layout.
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
    // The full text stays in value_, so it comes back once the widget is wide enough.
    return fontMetrics().elidedText(value_, Qt::ElideMiddle, width());
}

QSize QuelboProjectStatusLabel::sizeHint() const
{
    // One pixel more than the text's advance: a text 80 wide asks for 81, so at its hinted width
    // it is not cut.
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
    // The colour is worked out at each paint, so it follows the palette without being stored.
    painter.setPen(colorFor(color_, palette()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
