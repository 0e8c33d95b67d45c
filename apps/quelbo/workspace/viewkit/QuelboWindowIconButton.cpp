#include "QuelboWindowIconButton.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QPainter>

QuelboWindowIconButton::QuelboWindowIconButton(const QString &symbol, QSize frame, qreal points, const QuelboChromeColors &ink,
                                               std::function<void()> action, QWidget *parent)
    : QuelboChromeButton(ink, {}, parent)
    , symbol_(symbol)
    , frame_(frame)
    , points_(points)
    , colour_(ink.secondaryText())
{
    setFixedSize(frame);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this, action] {
        if (menu_) {
            menu_->popup(mapToGlobal(QPoint(0, height() + 2)));
            return;
        }
        if (action)
            action();
    });
}

QIcon QuelboWindowIconButton::menuIcon(const QString &symbol, const QWidget *context)
{
    return QIcon(QPixmap::fromImage(QuelboIcons::render(symbol, context->palette().color(QPalette::Text), 32)));
}

void QuelboWindowIconButton::setSymbol(const QString &symbol)
{
    if (symbol_ != symbol) {
        symbol_ = symbol;
        update();
    }
}

void QuelboWindowIconButton::setColour(const QColor &colour)
{
    if (colour_ != colour) {
        colour_ = colour;
        update();
    }
}

void QuelboWindowIconButton::setFill(const std::optional<QColor> &fill)
{
    if (fill_ != fill) {
        fill_ = fill;
        update();
    }
}

void QuelboWindowIconButton::setHelp(const QString &help)
{
    setToolTip(help);
    setAccessibleName(help);
}

QColor QuelboWindowIconButton::shownColour() const { return isEnabled() ? colour_ : ink().tertiaryText(); }

void QuelboWindowIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill_)
        QuelboChromePainting::fillRounded(painter, rect(), 5, *fill_);
    else if (hoverFill_ && hovering() && isEnabled())
        QuelboChromePainting::fillRounded(painter, rect(), 5, ink().hoverFill());
    QuelboChromePainting::drawSymbol(painter, this, rect(), symbol_, shownColour(), points_);
}
