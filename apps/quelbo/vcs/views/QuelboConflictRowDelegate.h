#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one conflicted path of the conflicts model: a document symbol and
// the path, shortened in the middle when the banner is narrow so the file
// name stays readable, and the "Mark Resolved" button at the end of the row
// (dimmed while a Git operation runs).
class QuelboConflictRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuelboConflictRowDelegate(QObject *parent = nullptr);

    static constexpr int rowHeight = 24;
    static const QString resolveTitle;
    // The button's place in a row of `rowRect`.
    static QRect resolveButtonRect(const QRect &rowRect);

    void setLook(const QuelboChromeColors &ink, bool busy);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
    bool busy_ = false;
};
