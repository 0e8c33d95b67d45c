/*
 * Connects the list view to QuelboCommitChangeRow. For each painted row, paint() gathers the
 * model's row, the file's presence on disk and the shared context_ into a Look, and the row class
 * draws it. helpEvent() hands the same option.rect to the row's geometry, so the tooltip's regions
 * match what was drawn.
 */
#include "QuelboCommitChangeDelegate.h"

#include "QuelboCommitChangeRow.h"

#include "apps/quelbo/vcs/model/QuelboGitChangesModel.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QHelpEvent>
#include <QToolTip>

QuelboCommitChangeDelegate::QuelboCommitChangeDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    // Gives the rows colours to paint with before the first setContext().
    context_.ink = QuelboChromeColors::current(nullptr);
}

QSize QuelboCommitChangeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), QuelboCommitChangeRow::height()};
}

void QuelboCommitChangeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked: the view must hold a QuelboGitChangesModel directly, since a proxy
    // model's index would be misread here.
    const auto &row = static_cast<const QuelboGitChangesModel *>(index.model())->rowAt(index.row());
    QuelboCommitChangeRow::Look look;
    look.change = row.change;
    const QUrl url = QuelboCommitChangeRow::fileURL(context_.projectURL, row.change);
    // Asks the disk on every paint, so keep this to one cheap lookup per row.
    look.exists = QFileInfo::exists(url.toLocalFile());
    look.selected = QuelboCommitChangeRow::isSelectedDocument(row.change, url, context_.openDocument);
    look.included = row.included;
    look.folder = row.folder;
    look.busy = context_.busy;
    // The view's current row borrows the hover look, because look.selected already means the open
    // document.
    look.hovered = (option.state & QStyle::State_MouseOver) || (option.state & QStyle::State_Selected);
    painter->save();
    QuelboCommitChangeRow::paint(*painter, option.widget, option.rect, look, context_.ink);
    painter->restore();
}

bool QuelboCommitChangeDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto &row = static_cast<const QuelboGitChangesModel *>(index.model())->rowAt(index.row());
    const QUrl url = QuelboCommitChangeRow::fileURL(context_.projectURL, row.change);
    QToolTip::showText(event->globalPos(),
                       QuelboCommitChangeRow::helpTextAt(option.rect, event->pos(), row.change, row.included,
                                                         QFileInfo::exists(url.toLocalFile())),
                       view->viewport(), option.rect);
    return true;
}
