#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one result of the package search results model: the name, the
// summary on a second line when there is one, and the latest version.
class QuelboPackageSearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuelboPackageSearchResultDelegate(QObject *parent = nullptr);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};
