/*
 * Draws a compact button as an optional symbol followed by a title, both in one colour, and sizes
 * itself from the same metrics it paints with. The padding, icon and gap constants are shared by
 * sizeHint and paintEvent, so a change in one layout has to be matched in the other.
 */
#include "QuelboDockButton.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {
constexpr qreal kPadding = 6;
constexpr qreal kIcon = 12;
constexpr qreal kGap = 4;
QFont titleFont() { return QuelboStyle::font(QuelboTextSize::body); }
} // namespace

QuelboDockButton::QuelboDockButton(const QString &title, const std::optional<QString> &symbol, const QColor &colour,
                                   const QuelboChromeColors &ink, std::function<void()> action, QWidget *parent)
    : QuelboChromeButton(ink, std::move(action), parent)
    , symbol_(symbol)
    , colour_(colour)
{
    // Its own font, whatever the bar around it uses, so that what measures
    // the button measures the text it draws.
    setFont(titleFont());
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    // The layout may neither stretch nor squeeze the button, so sizeHint alone decides its size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuelboDockButton::setColour(const QColor &colour)
{
    // Colour has no part in sizeHint, so a repaint is enough and no new layout is asked for.
    colour_ = colour;
    update();
}

QColor QuelboDockButton::shownColour() const { return isEnabled() ? colour_ : ink().colour(QuelboColourRole::faint); }

QSize QuelboDockButton::sizeHint() const
{
    // A title 50 wide with a symbol gives 50 + 12 + 4, plus 6 on each side, so 78. A symbol alone
    // needs no gap and gives 24. Rounding up keeps fractional text widths from being cut.
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(text());
    if (symbol_)
        width += kIcon + (text().isEmpty() ? 0 : kGap);
    return {int(std::ceil(width + 2 * kPadding)), int(std::ceil(std::max(kIcon, metrics.height()) + 6))};
}

void QuelboDockButton::changeEvent(QEvent *event)
{
    // shownColour and the hover fill both depend on the enabled state.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void QuelboDockButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if ((hovering() || isDown()) && isEnabled())
        QuelboChromePainting::fillRounded(painter, bounds, QuelboRadius::control, ink().colour(QuelboColourRole::hover));
    // Reached from the keyboard (it takes no focus from a click): a ring in the accent.
    if (hasFocus()) {
        // The pen is centred on its path, so insetting by half its 1.5 width keeps the whole ring
        // inside the widget.
        painter.setPen(QPen(ink().colour(QuelboColourRole::accent), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), QuelboRadius::control, QuelboRadius::control);
    }
    const QColor colour = shownColour();
    qreal x = kPadding;
    if (symbol_) {
        QuelboChromePainting::drawSymbol(painter, this, QRectF(x, (bounds.height() - kIcon) / 2, kIcon, kIcon), *symbol_,
                                         colour, 11, true);
        x += kIcon + kGap;
    }
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(QRectF(x, 0, bounds.width() - x, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
