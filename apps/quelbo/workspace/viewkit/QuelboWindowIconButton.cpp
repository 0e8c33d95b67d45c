/*
 * Draws a symbol button and turns its clicks into a menu or an action. The setters store a value
 * and ask for a repaint when it differs, and paintEvent() lays the background down before the
 * symbol. Menu icons come from a separate icon engine that renders its symbol at the first request
 * and answers from that image afterwards.
 */
#include "QuelboWindowIconButton.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QIconEngine>
#include <QPainter>

#include <optional>

QuelboWindowIconButton::QuelboWindowIconButton(const QString &symbol, QSize frame, qreal points, const QuelboChromeColors &ink,
                                               std::function<void()> action, QWidget *parent)
    : QuelboChromeButton(ink, {}, parent)
    , symbol_(symbol)
    , frame_(frame)
    , points_(points)
    , colour_(ink.colour(QuelboColourRole::muted))
{
    setFixedSize(frame);
    // The menu is looked up at click time, so one set later counts, and the action runs again if
    // the menu is deleted. The 2 leaves a gap: a button 28 high opens its menu at y 30.
    connect(this, &QAbstractButton::clicked, this, [this, action] {
        if (menu_) {
            menu_->popup(mapToGlobal(QPoint(0, height() + 2)));
            return;
        }
        if (action)
            action();
    });
}

namespace {

// A menu item's symbol, drawn when a menu first shows it: a window's menus
// hold dozens of symbols, and most are never opened. Once drawn it is the
// icon of the drawn image, as if made from it at once.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(const QString &symbol, const QColor &colour)
        : symbol_(symbol)
        , colour_(colour)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override { return drawn().pixmap(size, mode, state); }
    // A request for 64 by 64 at scale 2 becomes 32 by 32 at ratio 2, which is 64 device pixels
    // again. Without the division the scale would count twice.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // `size` is in device pixels already.
        return drawn().pixmap(size / scale, scale, mode, state);
    }
    // Questions about size or emptiness also draw the symbol, since the drawn icon answers them.
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override { return drawn().actualSize(size, mode, state); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return drawn().availableSizes(mode, state); }
    bool isNull() override { return drawn().isNull(); }
    // A copy made after drawing carries the drawn icon along; one made before draws its own.
    QIconEngine *clone() const override { return new SymbolIconEngine(*this); }

private:
    const QIcon &drawn()
    {
        // Nothing resets icon_, so the symbol and colour given at construction hold for the
        // engine's life.
        if (!icon_)
            icon_ = QIcon(QPixmap::fromImage(QuelboIcons::render(symbol_, colour_, 32)));
        return *icon_;
    }

    QString symbol_;
    QColor colour_;
    std::optional<QIcon> icon_;
};

} // namespace

// The QIcon owns the engine. The text colour is read now, so a later palette change needs a new
// icon.
QIcon QuelboWindowIconButton::menuIcon(const QString &symbol, const QWidget *context)
{
    return QIcon(new SymbolIconEngine(symbol, context->palette().color(QPalette::Text)));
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

// nullopt takes the fill away and lets the hover tile show again.
void QuelboWindowIconButton::setFill(const std::optional<QColor> &fill)
{
    if (fill_ != fill) {
        fill_ = fill;
        update();
    }
}

// The button shows no text, so the tooltip also serves as the name screen readers announce.
void QuelboWindowIconButton::setHelp(const QString &help)
{
    setToolTip(help);
    setAccessibleName(help);
}

// colour_ is left alone while the button is disabled, so enabling it brings the set colour back.
QColor QuelboWindowIconButton::shownColour() const { return isEnabled() ? colour_ : ink().colour(QuelboColourRole::faint); }

void QuelboWindowIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A set fill wins over the hover tile and is painted even when the button is disabled; the
    // tile needs an enabled button under the pointer.
    if (fill_)
        QuelboChromePainting::fillRounded(painter, rect(), QuelboRadius::control, *fill_);
    else if (hoverFill_ && hovering() && isEnabled())
        QuelboChromePainting::fillRounded(painter, rect(), QuelboRadius::control, ink().colour(QuelboColourRole::hover));
    QuelboChromePainting::drawSymbol(painter, this, rect(), symbol_, shownColour(), points_);
}
