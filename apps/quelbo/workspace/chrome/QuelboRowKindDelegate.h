#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Hands each row of a list whose rows are of several kinds (a file's
// header and its problems, say) to the delegate of its kind.
class QuelboRowKindDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Choice = std::function<QStyledItemDelegate *(const QModelIndex &index)>;

    QuelboRowKindDelegate(Choice choose, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index) override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;

private:
    Choice choose_;
};
