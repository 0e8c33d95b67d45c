#pragma once

#include "QuelboPanelRowDelegate.h"

// Draws one symbol of the structure panel's outline: its kind's icon and its
// detail, indented by depth; the chosen one in the selection's gold.
class QuelboOutlineSymbolDelegate : public QuelboPanelRowDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22; // 21 and the 1-point gap

    explicit QuelboOutlineSymbolDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
