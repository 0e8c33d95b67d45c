#pragma once

#include <QStyledItemDelegate>

// Draws one run configuration of the run configuration list model: the
// script glyph, its name over what it runs, the rounded highlight of the
// one being edited and, at the trailing end, the actions button that opens
// its menu.
class QuelboRunConfigurationRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The actions button's place in a row drawn in `row`.
    static QRect actionsRect(const QRect &row);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
