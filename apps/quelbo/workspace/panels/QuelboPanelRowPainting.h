#pragma once

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// What the panels' rows share when they draw: the selected row's gold
// background with its leading edge, a line of text cut to its room, and a
// symbol centred in its box.
namespace QuelboPanelRowPainting {

// Full white on the dark chrome (black on a light one): the text of a selected row.
QColor strongText(const QuelboChromeColors &ink);
// Gold at 22 % on a rounded rectangle with a 2-point gold edge along the leading side.
void paintSelection(QPainter &painter, const QRectF &row, const QuelboChromeColors &ink, qreal cornerRadius = QuelboRadius::control);
// The text on one line, vertically centred, cut with an ellipsis where `elide` says; returns its width.
qreal paintText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &colour,
                Qt::TextElideMode elide = Qt::ElideRight, Qt::Alignment alignment = Qt::AlignLeft);
// The width the text takes on one line.
qreal textWidth(const QString &text, const QFont &font);
void paintSymbol(QPainter &painter, const QWidget *device, const QRectF &box, const QString &symbol, const QColor &colour,
                 qreal points, bool heavy = false);

} // namespace QuelboPanelRowPainting
