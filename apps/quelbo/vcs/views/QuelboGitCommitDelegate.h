#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QFont>
#include <QStyledItemDelegate>

// Draws one commit of the Git commits model: a dot, the subject and the
// short hash on the first line, the author and the age on the second; gold
// for the selected commit.
class QuelboGitCommitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuelboGitCommitDelegate(int rowHeight, QObject *parent = nullptr);

    // A commit's row: its subject line and its byline, each as high as its
    // font needs, inside the row's padding.
    static int rowHeight();
    static QFont subjectFont();
    static QFont bylineFont();

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int rowHeight_;
    QuelboChromeColors ink_;
};
