/*
 * Wraps items into rows, with one routine that both measures and places. heightForWidth() runs
 * arrange() without placing and setGeometry() runs it with placing, so the height promised to the
 * parent and the rows on screen come from the same sizes and breaks. Items that report themselves
 * empty, such as those of hidden widgets, take no part. The layout owns the items handed to
 * addItem() until takeAt() gives them back.
 */
#include "QuelboFlowLayout.h"

#include "apps/quelbo/workspace/chrome/model/QuelboFlowRows.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QWidget>

#include <algorithm>

QuelboFlowLayout::QuelboFlowLayout(Qt::Alignment alignment, QWidget *parent)
    : QLayout(parent)
{
    setAlignment(alignment);
    setContentsMargins(0, 0, 0, 0);
    setSpacing(QuelboSpacing::regular);
}

QuelboFlowLayout::~QuelboFlowLayout()
{
    // takeAt() gives null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself to its parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void QuelboFlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *QuelboFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

QList<QLayoutItem *> QuelboFlowLayout::visibleItems() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : items_)
        if (!item->isEmpty())
            shown.append(item);
    return shown;
}

int QuelboFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize QuelboFlowLayout::minimumSize() const
{
    // As narrow as the widest control, as tall as the rows are at that width.
    int widest = 0;
    for (QLayoutItem *item : visibleItems())
        widest = std::max(widest, item->sizeHint().expandedTo(item->minimumSize()).width());
    const QMargins margins = contentsMargins();
    // The inner width then equals the widest control: 120 with margins of 10 on each side asks for
    // 140.
    const int width = widest + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize QuelboFlowLayout::sizeHint() const
{
    const QList<QLayoutItem *> shown = visibleItems();
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : shown) {
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    // Gaps lie between items only: widths 80, 100 and 60 with a spacing of 8 give 240 + 16 = 256.
    if (!shown.isEmpty())
        width += spacing() * int(shown.size() - 1);
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void QuelboFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int QuelboFlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> shown = visibleItems();
    QList<int> widths;
    QList<int> heights;
    for (QLayoutItem *item : shown) {
        const QSize size = item->sizeHint().expandedTo(item->minimumSize());
        widths.append(size.width());
        heights.append(size.height());
    }
    const int gap = std::max(0, spacing());
    const QList<QuelboFlowRows::Row> rows = QuelboFlowRows::rows(widths, inner.width(), gap);
    if (place) {
        int y = inner.top();
        for (const QuelboFlowRows::Row &row : rows) {
            int tallest = 0;
            for (int index = row.first; index < row.first + row.count; ++index)
                tallest = std::max(tallest, heights[index]);
            // With 300 inside and a row of 248, room is 52: x moves by 52 when right-aligned, by
            // 26 when centred, otherwise not at all. A row wider than the inside gives 0, so it
            // never starts left of the margin.
            const int room = std::max(0, inner.width() - row.width);
            int x = inner.left();
            if (alignment() & Qt::AlignRight)
                x += room;
            else if (alignment() & Qt::AlignHCenter)
                x += room / 2;
            for (int index = row.first; index < row.first + row.count; ++index) {
                const int width = std::min(widths[index], inner.width());
                // A lower control is centred on the tallest of its row: 24 beside 32 starts 4
                // further down.
                shown[index]->setGeometry(QRect(x, y + (tallest - heights[index]) / 2, width, heights[index]));
                x += widths[index] + gap;
            }
            y += tallest + gap;
        }
    }
    const QMargins margins = contentsMargins();
    return QuelboFlowRows::height(rows, heights, gap) + margins.top() + margins.bottom();
}
