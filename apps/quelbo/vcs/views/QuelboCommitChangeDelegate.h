#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>
#include <QUrl>

#include <optional>

// Draws one row of the Git changes model as a commit change row: the
// "Include in commit" box (or the conflict mark), the file's icon, name and
// status; gold for the open document, the hover fill under the pointer and
// on the keyboard's current row.
class QuelboCommitChangeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Context {
        QUrl projectURL;
        std::optional<QUrl> openDocument;
        bool busy = false; // a git operation runs: the boxes are dimmed
        QuelboChromeColors ink;
    };

    explicit QuelboCommitChangeDelegate(QObject *parent = nullptr);

    void setContext(Context context) { context_ = std::move(context); }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index) override;

private:
    Context context_;
};
