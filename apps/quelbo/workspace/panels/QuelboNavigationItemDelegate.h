#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one row of the navigation palette: the item's icon, its title over
// its path, and a symbol's line; the highlighted row filled in blue.
class QuelboNavigationItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 40; // 39 and the 1-point gap

    QuelboNavigationItemDelegate(const QuelboChromeColors &ink, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};
