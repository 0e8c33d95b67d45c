#include "QuelboResultRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSelectionEdge.h"

#include <QPainter>

#include <cmath>

namespace QuelboResultRowPainting {
QRectF body(const QStyleOptionViewItem &option)
{
    const QRectF rect(option.rect);
    return rect.adjusted(0, 0, 0, -1);
}

void paintBackground(QPainter &painter, const QStyleOptionViewItem &option, const QuelboChromeColors &ink)
{
    const QRectF row = body(option).adjusted(4, 1, -4, -1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected) {
        QuelboChromePainting::fillRounded(painter, row, QuelboRadius::control, ink.colour(QuelboColourRole::selection));
        if (option.state & QStyle::State_HasFocus)
            QuelboSelectionEdge::paint(painter, row, ink.colour(QuelboColourRole::highlight), 2, QuelboRadius::control);
    } else if (option.state & QStyle::State_MouseOver) {
        QuelboChromePainting::fillRounded(painter, row, QuelboRadius::control, ink.colour(QuelboColourRole::hover));
    }
    painter.restore();
}

void paintRule(QPainter &painter, const QStyleOptionViewItem &option, const QuelboChromeColors &ink)
{
    const QRectF rect(option.rect);
    painter.fillRect(QRectF(rect.left(), rect.bottom(), rect.width(), 1), ink.colour(QuelboColourRole::hairline));
}

void drawText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour,
              Qt::Alignment alignment, Qt::TextElideMode elide)
{
    if (rect.width() <= 0)
        return;
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(text, elide, int(std::ceil(rect.width()))));
}
} // namespace QuelboResultRowPainting
