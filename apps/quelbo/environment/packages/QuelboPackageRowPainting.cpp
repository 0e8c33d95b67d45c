/*
 * Paints the pieces a package row is made of: background, text, icons and spinner. Callers inset
 * the row with shape(), fill it with paintShape() and draw the content on top, since the fill
 * would cover anything drawn earlier. Painter changes such as font, pen and antialiasing stay in
 * force afterwards, except in drawSpinner, which restores them.
 */
#include "QuelboPackageRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSelectionEdge.h"

#include <QPainter>
#include <QPainterPath>

namespace QuelboPackageRowPainting {

QRectF shape(const QRectF &row) { return row.adjusted(inset, 0, -inset, 0); }

void paintShape(QPainter &painter, const QRectF &shape, const QuelboChromeColors &ink, bool selected, bool hovering,
                bool rightToLeft)
{
    QPainterPath path;
    path.addRoundedRect(shape, cornerRadius, cornerRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    // Selection wins over hover, so a selected row under the pointer keeps its highlight.
    if (selected)
        painter.fillPath(path, QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::highlight), 0.17));
    else if (hovering)
        painter.fillPath(path, ink.colour(QuelboColourRole::hover));
    if (selected)
        QuelboSelectionEdge::paint(painter, shape, ink.colour(QuelboColourRole::highlight), 2, cornerRadius, rightToLeft);
}

void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, int(rect.width()));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void drawIcon(QPainter &painter, const QString &symbol, const QColor &colour, const QRectF &frame, int points, qreal ratio)
{
    const QPixmap pixmap = QuelboIcons::pixmap(symbol, colour, points, ratio);
    // Centres the icon: 12 points in a frame 20 wide start 4 in.
    const QRectF target(frame.center().x() - points / 2.0, frame.center().y() - points / 2.0, points, points);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void drawSpinner(QPainter &painter, const QRectF &frame, const QColor &colour, int angle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen scales with the frame as the spinner widget's does.
    const qreal pen = qMax(1.6, frame.width() / 8.0);
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    // Half the pen lies outside the arc's path, so this inset keeps the stroke within the frame.
    const qreal in = pen / 2 + 0.2;
    // Qt counts arcs in sixteenths of a degree, anticlockwise; the minus sign makes a growing
    // `angle` turn clockwise. The arc spans 270 degrees, leaving a gap of 90.
    painter.drawArc(frame.adjusted(in, in, -in, -in), -angle * 16, 270 * 16);
    painter.restore();
}

QFont sized(qreal points, QFont::Weight weight) { return QuelboStyle::font(points, weight); }

QFont monospaced(qreal points) { return QuelboStyle::font(points, QFont::Normal, true); }

} // namespace QuelboPackageRowPainting
