#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one row of the coverage report model: the file's symbol (the sum
// for the project's total) and name, "missed/statements missed", a bar and
// the percentage in the row's band colour, and the missed lines.
class QuelboCoverageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 24;
    // The columns of a row, right to left from the trailing edge; an empty
    // rectangle for a column the row has no room for.
    struct Columns {
        QRectF symbol, name, missed, bar, percent, missing;
    };
    static Columns columns(const QRectF &row, qreal missedWidth);

    explicit QuelboCoverageRowDelegate(QObject *parent = nullptr);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};
