#include "QuelboToolIcon.h"

#include "QuelboChromePainting.h"

#include <QPainter>

QuelboToolGlyph::QuelboToolGlyph(const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , symbol_(symbol)
{
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TranslucentBackground);
}

void QuelboToolGlyph::setSymbol(const QString &symbol)
{
    symbol_ = symbol;
    update();
}

void QuelboToolGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboChromePainting::drawSymbol(painter, this, QRectF(0, 0, 16, 16), symbol_, palette().color(foregroundRole()), 14);
}
