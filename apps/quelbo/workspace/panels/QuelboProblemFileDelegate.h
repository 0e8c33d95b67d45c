#pragma once

#include "QuelboPanelRowDelegate.h"

// Draws a file's header in the problems list: the disclosure chevron, the
// file's icon, its name and the number of its problems.
class QuelboProblemFileDelegate : public QuelboPanelRowDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22; // 21 and the 1-point gap

    explicit QuelboProblemFileDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
