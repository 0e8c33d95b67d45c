#pragma once

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// What the two package row delegates draw alike: the row's rounded shape
// inset from the list's sides, with the hover fill or the gold selection
// and its edge, single lines of elided text and centred icons.
namespace QuelboPackageRowPainting {
constexpr qreal inset = 5;   // the row's shape sits this far in from the list's sides
constexpr qreal padding = 8; // content padding inside the shape
constexpr qreal spacing = 5;
constexpr qreal cornerRadius = QuelboRadius::control;

// The shape of a row drawn in `row`.
QRectF shape(const QRectF &row);
void paintShape(QPainter &painter, const QRectF &shape, const QuelboChromeColors &ink, bool selected, bool hovering,
                bool rightToLeft);
void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour);
void drawIcon(QPainter &painter, const QString &symbol, const QColor &colour, const QRectF &frame, int points, qreal ratio);
// An arc turning in a square frame, `angle` degrees on.
void drawSpinner(QPainter &painter, const QRectF &frame, const QColor &colour, int angle);
QFont sized(qreal points, QFont::Weight weight = QFont::Normal);
QFont monospaced(qreal points);
} // namespace QuelboPackageRowPainting
