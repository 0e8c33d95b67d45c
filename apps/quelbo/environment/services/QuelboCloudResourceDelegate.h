#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

struct QuelboCloudResource;

// How one cloud resource row is drawn: a state dot in the leading margin,
// the name over its detail, the state word, and for a resource the project
// can link an actions glyph at the trailing edge (the link when linked, an
// ellipsis otherwise), on the hover or selection fill.
class QuelboCloudResourceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 40;

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    // The state dot's colour: green in a healthy state, muted otherwise.
    QColor dotColour(const QuelboCloudResource &resource) const;
    // Where the actions glyph sits in a row; a click there opens the menu.
    static QRectF actionsFrame(const QRectF &row);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};
