#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// The base of the panels' row delegates: rows of one fixed height drawn in
// the ink of the panel's theme, the chosen row in the selection's gold and
// the row under the pointer in the hover fill.
class QuelboPanelRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuelboPanelRowDelegate(int rowHeight, QObject *parent = nullptr);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    const QuelboChromeColors &ink() const { return ink_; }
    // Fills the row's box for its state; whether the row is the chosen one.
    bool paintBackground(QPainter &painter, const QRectF &box, const QStyleOptionViewItem &option) const;

private:
    int rowHeight_;
    QuelboChromeColors ink_;
};
