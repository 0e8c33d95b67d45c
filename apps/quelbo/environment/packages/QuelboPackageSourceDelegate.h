#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

class QAbstractItemView;

// Draws one source of the package sources model: its icon, the address
// (elided in the middle, whole in the tooltip), "Default PyPI source" under
// the default, and the remove control at the trailing end of the others,
// each row above a hairline.
class QuelboPackageSourceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int defaultRowHeight = 42;
    static constexpr int rowHeight = 34;
    static constexpr int removeWidth = 24;

    QuelboPackageSourceDelegate(const QuelboChromeColors &ink, QAbstractItemView *view);

    // The remove control's place in a row drawn in `row`.
    static QRect removeRect(const QRect &row);
    // A point of the row is on its remove control; the default has none.
    static bool isOnRemove(const QModelIndex &index, const QRect &row, const QPoint &position);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index) override;

private:
    QuelboChromeColors ink_;
};
