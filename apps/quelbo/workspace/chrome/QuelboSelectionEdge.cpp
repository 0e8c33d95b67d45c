/*
 * Fills a row's full rounded shape through a narrow clip, so that only its leading edge shows. The
 * widget's paint event passes its own rectangle, stored sizes and highlight colour to the static
 * function, which list painting can also call directly.
 */
#include "QuelboSelectionEdge.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPainter>
#include <QPainterPath>

QuelboSelectionEdge::QuelboSelectionEdge(const QuelboChromeColors &ink, qreal width, qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
    , width_(width)
    , cornerRadius_(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void QuelboSelectionEdge::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    update();
}

void QuelboSelectionEdge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), ink_.colour(QuelboColourRole::highlight), width_, cornerRadius_, layoutDirection() == Qt::RightToLeft);
}

void QuelboSelectionEdge::paint(QPainter &painter, const QRectF &row, const QColor &colour, qreal width, qreal cornerRadius,
                                bool rightToLeft)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF strip = rightToLeft ? QRectF(row.right() - width, row.top(), width, row.height())
                                     : QRectF(row.left(), row.top(), width, row.height());
    // Intersecting keeps the clip the caller already set, and restore() brings it back afterwards.
    // For a row from 0 to 200 and a width of 3, the strip covers 0 to 3, or 197 to 200 right to
    // left.
    painter.setClipRect(strip, Qt::IntersectClip);
    QPainterPath path;
    path.addRoundedRect(row, cornerRadius, cornerRadius);
    painter.fillPath(path, colour);
    painter.restore();
}
