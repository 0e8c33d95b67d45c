#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one row of the profiler statistics model: the function's name over
// its location, then the calls, self and cumulative times in the columns
// the table's header names, and a hairline below.
class QuelboProfilerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The trailing columns of the header and the rows, and the function column before them.
    struct Columns {
        QRectF function, calls, self, cumulative;
    };
    static Columns columns(const QRectF &rect);
    // At least 29 points, and tall enough for a name over its location.
    static int rowHeight();

    explicit QuelboProfilerRowDelegate(QObject *parent = nullptr);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};
