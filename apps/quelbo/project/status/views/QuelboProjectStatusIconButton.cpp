/*
 * Draws a symbol as an icon with a normal and a disabled form, and runs the given action on a
 * click. The colours are fixed in the pixmaps, so paintSymbol renders them again when the symbol,
 * palette or style changes.
 */
#include "QuelboProjectStatusIconButton.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"

#include <QEvent>

QuelboProjectStatusIconButton::QuelboProjectStatusIconButton(const QString &symbol, const QString &help,
                                                             std::function<void()> action, QWidget *parent)
    : QToolButton(parent)
    , symbol_(symbol)
{
    setAutoRaise(true);
    setFixedSize(side, side);
    setIconSize(QSize(symbolPoints, symbolPoints));
    setFocusPolicy(Qt::TabFocus);
    setToolTip(help);
    // The button has no text, so the help doubles as its name for assistive tools. A later
    // setToolTip changes the tooltip alone.
    setAccessibleName(help);
    paintSymbol();
    // The action is moved into the connection, and an empty one makes the click do nothing.
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void QuelboProjectStatusIconButton::setSymbol(const QString &symbol)
{
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    paintSymbol();
}

QIcon QuelboProjectStatusIconButton::symbolIcon(const QString &symbol, const QPalette &palette, qreal devicePixelRatio)
{
    // Both forms use the button text colour, at 80 percent opacity when enabled and 30 percent
    // when disabled.
    QColor ink = palette.color(QPalette::ButtonText);
    ink.setAlphaF(0.8f);
    QColor dim = palette.color(QPalette::ButtonText);
    dim.setAlphaF(0.3f);
    QIcon icon;
    icon.addPixmap(QuelboIcons::pixmap(symbol, ink, symbolPoints, devicePixelRatio), QIcon::Normal);
    icon.addPixmap(QuelboIcons::pixmap(symbol, dim, symbolPoints, devicePixelRatio), QIcon::Disabled);
    return icon;
}

void QuelboProjectStatusIconButton::paintSymbol()
{
    setIcon(symbolIcon(symbol_, palette(), devicePixelRatioF()));
}

void QuelboProjectStatusIconButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintSymbol();
}
