/*
 * Paints one symbol on a transparent widget of fixed size; a new symbol is only stored, and the
 * repaint it asks for draws it.
 */
#include "QuelboToolIcon.h"

#include "QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPainter>

QuelboToolIcon::QuelboToolIcon(const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , symbol_(symbol)
{
    setFixedSize(QuelboControlSize::glyph, QuelboControlSize::glyph);
    setAttribute(Qt::WA_TranslucentBackground);
}

void QuelboToolIcon::setSymbol(const QString &symbol)
{
    symbol_ = symbol;
    update();
}

void QuelboToolIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is looked up in the palette at each paint, so none is stored that could go stale.
    QuelboChromePainting::drawSymbol(painter, this, QRectF(0, 0, 16, 16), symbol_, palette().color(foregroundRole()), 14);
}
