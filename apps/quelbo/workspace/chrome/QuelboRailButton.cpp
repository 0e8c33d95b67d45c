/*
 * Picks a glyph colour and a background from four flags, then paints them. The choice is made in
 * the static look, which touches no widget; paintEvent turns its result into palette colours. The
 * setters only store a flag and ask for a repaint, since the look is worked out afresh from the
 * flags and the hover state each time.
 */
#include "QuelboRailButton.h"

#include "QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPainter>

// The two chains differ in order: alwaysBlue comes first for the glyph, isActive for the
// background. With both set the result is a white glyph on the active look. With isOpen and
// hovered alone it is blue on the blue tint, so hovering over an open button changes nothing.
QuelboRailButton::Look QuelboRailButton::look(bool alwaysBlue, bool isActive, bool isOpen, bool hovered)
{
    IconColour glyph = IconColour::secondaryText;
    if (alwaysBlue)
        glyph = IconColour::white;
    else if (isActive)
        glyph = IconColour::gold;
    else if (isOpen)
        glyph = IconColour::blue;
    else if (hovered)
        glyph = IconColour::primaryText;

    Background background = Background::clear;
    if (isActive)
        background = Background::activeLook;
    else if (alwaysBlue)
        background = Background::blue;
    else if (isOpen)
        background = Background::blueTint;
    else if (hovered)
        background = Background::hoverFill;
    return {glyph, background};
}

QuelboRailButton::QuelboRailButton(const QString &symbol, const QString &title, const QuelboChromeColors &ink, bool isOpen,
                                   bool isActive, bool alwaysBlue, std::function<void()> action, QWidget *parent)
    : QuelboChromeButton(ink, std::move(action), parent)
    , symbol_(symbol)
    , isOpen_(isOpen)
    , isActive_(isActive)
    , alwaysBlue_(alwaysBlue)
{
    // The title is not drawn, so the tooltip and the accessible name are what carry it.
    setToolTip(title);
    setAccessibleName(title);
    setFixedSize(QuelboControlSize::paneHeader, QuelboControlSize::paneHeader);
    setCursor(Qt::ArrowCursor);
}


void QuelboRailButton::setOpen(bool open)
{
    // Only a real change repaints, so a caller may pass the same state repeatedly.
    if (isOpen_ == open)
        return;
    isOpen_ = open;
    update();
}

void QuelboRailButton::setActive(bool active)
{
    if (isActive_ == active)
        return;
    isActive_ = active;
    update();
}

void QuelboRailButton::setAlwaysBlue(bool alwaysBlue)
{
    if (alwaysBlue_ == alwaysBlue)
        return;
    alwaysBlue_ = alwaysBlue;
    update();
}


void QuelboRailButton::paintEvent(QPaintEvent *)
{
    using namespace QuelboChromePainting;
    const Look current = currentLook();
    const QuelboChromeColors colours = ink();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, 32, 32);
    constexpr qreal radius = QuelboRadius::panel;
    switch (current.background) {
    case Background::activeLook: {
        // Gold under a panel-coloured tile inset from the leading side: a
        // 3-point gold bar with a faintly gold tile beside it.
        fillRounded(painter, square, radius, colours.colour(QuelboColourRole::highlight));
        const QRectF tile(3, 0, 29, 32);
        fillRounded(painter, tile, radius, colours.colour(QuelboColourRole::panel));
        fillRounded(painter, tile, radius, colours.colour(QuelboColourRole::selection));
        break;
    }
    case Background::blue: fillRounded(painter, square, radius, colours.colour(QuelboColourRole::accent)); break;
    // This background comes with the blue glyph, so the tile is the same accent at a fifth of its
    // strength.
    case Background::blueTint: fillRounded(painter, square, radius, QuelboChromeColors::withOpacity(colours.colour(QuelboColourRole::accent), 0.2)); break;
    case Background::hoverFill: fillRounded(painter, square, radius, colours.colour(QuelboColourRole::hover)); break;
    case Background::clear: break;
    }
    QColor glyph;
    switch (current.glyph) {
    // White reads on the blue and on the dark active tile; a light active
    // tile takes the active gold instead.
    case IconColour::white:
        // A white glyph comes only from alwaysBlue, so the background here is either activeLook or
        // blue, and on blue isDark plays no part.
        glyph = current.background == Background::activeLook && !colours.isDark ? colours.colour(QuelboColourRole::highlight) : colours.colour(QuelboColourRole::onAccent);
        break;
    case IconColour::gold: glyph = colours.colour(QuelboColourRole::highlight); break;
    case IconColour::blue: glyph = colours.colour(QuelboColourRole::accent); break;
    case IconColour::primaryText: glyph = colours.colour(QuelboColourRole::text); break;
    case IconColour::secondaryText: glyph = colours.colour(QuelboColourRole::muted); break;
    }
    // The tool glyph: 14 points in a 16-point frame, centred in the square.
    drawSymbol(painter, this, QRectF(8, 8, 16, 16), symbol_, glyph, 14);
}
