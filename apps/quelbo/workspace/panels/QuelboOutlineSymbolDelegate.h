#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one symbol of the structure panel's outline: its kind's icon and its
// detail, indented by depth; the chosen one in the selection's gold.
class QuelboOutlineSymbolDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22; // 21 and the 1-point gap

    explicit QuelboOutlineSymbolDelegate(QObject *parent = nullptr);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};
