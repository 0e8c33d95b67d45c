#pragma once

#include "QuelboPanelRowDelegate.h"

// Draws one bookmark or breakpoint: its mark, the path (cut in the middle),
// a breakpoint's condition, the line and column, and the remove button at
// the trailing edge; the remove button's tooltip over it.
class QuelboBookmarkDelegate : public QuelboPanelRowDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22; // 21 and the 1-point gap

    explicit QuelboBookmarkDelegate(QObject *parent = nullptr);

    // The remove button's place in a row's rectangle.
    static QRect removeRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index) override;
};
