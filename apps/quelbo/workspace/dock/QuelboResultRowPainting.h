#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyleOptionViewItem>

class QPainter;

// What the rows of the results dock's tables share: the hover and selection
// fills of a keyboard list and the hairline under each row.
namespace QuelboResultRowPainting {
// The row's body, without the hairline below it.
QRectF body(const QStyleOptionViewItem &option);
// The selection (with its gold edge while the list has the keyboard) or hover fill.
void paintBackground(QPainter &painter, const QStyleOptionViewItem &option, const QuelboChromeColors &ink);
void paintRule(QPainter &painter, const QStyleOptionViewItem &option, const QuelboChromeColors &ink);
void drawText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour,
              Qt::Alignment alignment = Qt::AlignLeft, Qt::TextElideMode elide = Qt::ElideMiddle);
} // namespace QuelboResultRowPainting
