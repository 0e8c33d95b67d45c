#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one saved version of the local history's snapshots model: its save
// time over the start of its hash, tinted gold while it is the selected one
// and faintly under the pointer.
class QuelboLocalHistorySnapshotDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuelboLocalHistorySnapshotDelegate(const QuelboChromeColors &ink, QObject *parent = nullptr);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    // The height of a row, with the gap below it.
    static int rowHeight();
    // The inset of the rows from the list's edges.
    static constexpr int inset = 6;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};
