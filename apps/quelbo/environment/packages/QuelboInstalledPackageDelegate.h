#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>
#include <QTimer>

class QAbstractItemView;

// Draws one installed package of the installed packages model: its name,
// the installed and latest versions in two columns, and at the trailing end
// a turning arc while it installs, an update arrow when a newer version is
// known, or room for either.
class QuelboInstalledPackageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 21;
    static constexpr int trailingWidth = 18;

    explicit QuelboInstalledPackageDelegate(QAbstractItemView *view);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    // The update arrow's (or the arc's) place in a row drawn in `row`.
    static QRect trailingRect(const QRect &row);
    // A point of the row is on its update arrow, shown only when an update is offered.
    static bool isOnUpdateArrow(const QModelIndex &index, const QRect &row, const QPoint &position);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index) override;

private:
    QAbstractItemView *view_;
    QuelboChromeColors ink_;
    // Turns the arcs of the rows that update; runs only while one is drawn.
    mutable QTimer turning_;
    mutable bool turnedOne_ = false;
    int angle_ = 0;
};
