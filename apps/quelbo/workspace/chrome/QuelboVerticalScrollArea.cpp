/*
 * Computes the least width from the content's own minimum, and has it computed again when the
 * content's layout changes.
 */
#include "QuelboVerticalScrollArea.h"

#include <QEvent>
#include <QScrollBar>

QuelboVerticalScrollArea::QuelboVerticalScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize QuelboVerticalScrollArea::minimumSizeHint() const
{
    const QSize base = QScrollArea::minimumSizeHint();
    if (!widget())
        return base;
    // The bar's width counts even while the bar is hidden, so its appearance doesn't squeeze the
    // content: 200 of content, a 12-wide bar and margins of 1 and 1 give 214.
    const int bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    const QMargins frame = contentsMargins();
    return {std::max(base.width(), widget()->minimumSizeHint().width() + bar + frame.left() + frame.right()), base.height()};
}

bool QuelboVerticalScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    const bool filtered = QScrollArea::eventFilter(watched, event);
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return filtered;
}
