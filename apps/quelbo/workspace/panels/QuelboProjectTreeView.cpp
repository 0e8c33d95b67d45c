#include "QuelboProjectTreeView.h"

#include "apps/quelbo/workspace/chrome/QuelboScrollIndicator.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

QuelboProjectTreeView::QuelboProjectTreeView(QWidget *parent) : QTreeView(parent), indicator_(new QuelboScrollIndicator(this))
{
    QuelboScrollIndicator::applyItemViewLook(this);
    // The delegate draws the depth, the chevron and the whole row.
    setIndentation(0);
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    setAllColumnsShowFocus(true);
}

QModelIndexList QuelboProjectTreeView::visibleRows() const
{
    QModelIndexList rows;
    if (!model())
        return rows;
    for (QModelIndex index = model()->index(0, 0, rootIndex()); index.isValid(); index = indexBelow(index))
        rows << index;
    return rows;
}

void QuelboProjectTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style's row panel would paint a second, system selection under
    // the delegate's, so the delegate draws the whole row itself.
    QStyleOptionViewItem row = option;
    row.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    // The option handed in is the view's: the row's own state is set here.
    row.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Open
                   | QStyle::State_Children);
    if (selectionModel() && selectionModel()->isSelected(index))
        row.state |= QStyle::State_Selected;
    if (index == hovered_)
        row.state |= QStyle::State_MouseOver;
    if (index == currentIndex() && hasFocus())
        row.state |= QStyle::State_HasFocus;
    if (model()->hasChildren(index))
        row.state |= QStyle::State_Children;
    if (isExpanded(index))
        row.state |= QStyle::State_Open;
    itemDelegateForIndex(index)->paint(painter, row, index);
}

void QuelboProjectTreeView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier);
    if (activates && current.isValid()) {
        Q_EMIT rowActivated(current);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void QuelboProjectTreeView::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint())) : QPersistentModelIndex();
    QTreeView::mousePressEvent(event);
}

void QuelboProjectTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && index == pressed)
        Q_EMIT rowActivated(index);
}

void QuelboProjectTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Each click of a double click is a click: a folder opens and closes again.
    mousePressEvent(event);
}

void QuelboProjectTreeView::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(indexAt(event->position().toPoint()));
    QTreeView::mouseMoveEvent(event);
}

void QuelboProjectTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    if (const auto row = quelboContextMenuRow(*this, *event, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows, true))
        Q_EMIT rowContextMenuRequested(row->first, row->second);
    event->accept();
}

bool QuelboProjectTreeView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHovered({});
    return QTreeView::viewportEvent(event);
}

void QuelboProjectTreeView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    indicator_->place();
}

void QuelboProjectTreeView::setHovered(const QModelIndex &index)
{
    if (index == hovered_)
        return;
    const QModelIndex before = hovered_;
    hovered_ = index;
    if (before.isValid())
        viewport()->update(visualRect(before).adjusted(-viewport()->width(), 0, viewport()->width(), 0));
    if (index.isValid())
        viewport()->update(visualRect(index).adjusted(-viewport()->width(), 0, viewport()->width(), 0));
}

void QuelboProjectTreeView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // When the current row goes (a file renamed, saved under a new name or
    // deleted), Qt would choose the row after it, a file the user never
    // picked that the next tree command would act on. The panel chooses
    // the open file's row again once the tree lists it.
    for (QModelIndex row = currentIndex(); row.isValid(); row = row.parent())
        if (row.parent() == parent && row.row() >= start && row.row() <= end) {
            selectionModel()->clear();
            break;
        }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}
