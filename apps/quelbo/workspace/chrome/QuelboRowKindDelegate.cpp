/*
 * Forwards sizing, painting, help and editor events to whichever delegate the choice function
 * returns for the index. The choice is asked anew on each call and nothing is cached, so it must
 * give consistent answers or a row could be measured by one delegate and painted by another. A
 * null answer falls back to the plain QStyledItemDelegate behaviour.
 */
#include "QuelboRowKindDelegate.h"

// The choice must be callable, since an empty std::function throws when invoked. It must not
// return this delegate, which would recurse without end. Returned delegates are never deleted
// here.
QuelboRowKindDelegate::QuelboRowKindDelegate(Choice choose, QObject *parent) : QStyledItemDelegate(parent), choose_(std::move(choose)) {}

QSize QuelboRowKindDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate *chosen = choose_(index);
    return chosen ? chosen->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

void QuelboRowKindDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (QStyledItemDelegate *chosen = choose_(index))
        chosen->paint(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

bool QuelboRowKindDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    QStyledItemDelegate *chosen = choose_(index);
    return chosen ? chosen->helpEvent(event, view, option, index) : QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool QuelboRowKindDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    QStyledItemDelegate *chosen = choose_(index);
    // editorEvent is protected in the chosen delegate; it gets the event the public way.
    return chosen ? static_cast<QAbstractItemDelegate *>(chosen)->editorEvent(event, model, option, index)
                  : QStyledItemDelegate::editorEvent(event, model, option, index);
}
