/*
 * Holds the drawing steps that the row delegates combine, each given its colours and boxes by the
 * caller. Text drawing reports the width it used, so a caller can place the next item right after
 * it.
 */
#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSelectionEdge.h"

#include <QFontMetricsF>
#include <QPainter>

namespace QuelboPanelRowPainting {

QColor strongText(const QuelboChromeColors &ink) { return QuelboStyle::textTone(1, ink.isDark); }

void paintSelection(QPainter &painter, const QRectF &row, const QuelboChromeColors &ink, qreal cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QuelboChromePainting::fillRounded(painter, row, cornerRadius, ink.colour(QuelboColourRole::selection));
    // Drawn after the fill so that the edge lies on top of it.
    QuelboSelectionEdge::paint(painter, row, ink.colour(QuelboColourRole::highlight), 2, cornerRadius);
    painter.restore();
}

qreal paintText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &colour,
                Qt::TextElideMode elide, Qt::Alignment alignment)
{
    // Returning 0 leaves a caller that advances by the result where it was.
    if (box.width() <= 0 || text.isEmpty())
        return 0;
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, elide, box.width());
    // The font and pen stay set on the painter afterwards; the delegates wrap their drawing in
    // save and restore for that reason.
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QuelboChromePainting::lineBox(box, font), Qt::AlignVCenter | alignment | Qt::TextSingleLine, shown);
    // Measures the shortened text, not the original: 60 points of text in a box of 100 return 60.
    return std::min(metrics.horizontalAdvance(shown), box.width());
}

qreal textWidth(const QString &text, const QFont &font) { return QFontMetricsF(font).horizontalAdvance(text); }

void paintSymbol(QPainter &painter, const QWidget *device, const QRectF &box, const QString &symbol, const QColor &colour,
                 qreal points, bool heavy)
{
    QuelboChromePainting::drawSymbol(painter, device, box, symbol, colour, points, heavy);
}

} // namespace QuelboPanelRowPainting
