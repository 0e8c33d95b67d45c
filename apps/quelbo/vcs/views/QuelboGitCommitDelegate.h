#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one commit of the Git commits model: a dot, the subject and the
// short hash on the first line, the author and the age on the second; gold
// for the selected commit.
class QuelboGitCommitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuelboGitCommitDelegate(int rowHeight, QObject *parent = nullptr);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int rowHeight_;
    QuelboChromeColors ink_;
};
