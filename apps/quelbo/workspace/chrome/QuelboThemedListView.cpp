/*
 * Extends the standard list view with signals for activating, toggling and opening a menu on a
 * row. A left press is remembered either as a press on a row or as a press on a control drawn in
 * it, and the release emits a signal only if it ends on the same target. The key and focus
 * handlers keep a current row that is not selected from counting as a choice. A free function
 * finds the row for a context menu, for this view or another item view.
 */
#include "QuelboThemedListView.h"

#include "QuelboChromeColors.h"
#include "QuelboChromePainting.h"
#include "QuelboScrollIndicator.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

QuelboThemedListView::QuelboThemedListView(QWidget *parent) : QListView(parent), indicator_(new QuelboScrollIndicator(this))
{
    QuelboScrollIndicator::applyItemViewLook(this);
}

// A row out of range, or a list without a model, leaves the current row and the selection as they
// are.
void QuelboThemedListView::setCurrentRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return;
    const QModelIndex index = model()->index(row, 0, rootIndex());
    if (selectionModel())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

int QuelboThemedListView::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void QuelboThemedListView::centreRow(int row)
{
    if (model() && row >= 0 && row < model()->rowCount(rootIndex()))
        scrollTo(model()->index(row, 0, rootIndex()), QAbstractItemView::PositionAtCenter);
}

void QuelboThemedListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid()) {
            Q_EMIT rowActivated(current, std::nullopt);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Space:
        // Space with a modifier goes on to QListView, while Return and Enter activate whatever the
        // modifiers.
        if (current.isValid() && event->modifiers() == Qt::NoModifier) {
            if (spaceToggles_)
                Q_EMIT rowToggled(current);
            else
                Q_EMIT rowActivated(current, std::nullopt);
            event->accept();
            return;
        }
        break;
    // The current row has to be cleared before QListView gets the key, since it asks moveCursor,
    // which starts from the current index. NoUpdate leaves the selection alone.
    case Qt::Key_Down:
    case Qt::Key_Up:
        // A current row nobody chose (Qt makes one as rows come in) is no
        // place to move from: the first arrow takes the first row.
        if (current.isValid() && selectionModel() && !selectionModel()->hasSelection())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

QModelIndex QuelboThemedListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Without a current row QListView answers every key with the first row;
    // End still means the last one.
    if (action == MoveEnd && !currentIndex().isValid() && model()) {
        // Searches upwards so that hidden rows at the end are passed over; if all are hidden,
        // QListView decides.
        for (int row = model()->rowCount(rootIndex()) - 1; row >= 0; --row)
            if (!isRowHidden(row))
                return model()->index(row, modelColumn(), rootIndex());
    }
    return QListView::moveCursor(action, modifiers);
}

void QuelboThemedListView::focusInEvent(QFocusEvent *event)
{
    // Focus alone chooses no row: the first arrow key does (Qt would make
    // the first row current, which here would mean choosing it).
    const bool hadCurrent = currentIndex().isValid();
    // This call may make a row current, so whether there was one is read before it.
    QListView::focusInEvent(event);
    if (!hadCurrent && selectionModel() && currentIndex().isValid() && !selectionModel()->isSelected(currentIndex()))
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void QuelboThemedListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // The callback is optional, hence the test before the call. The press is kept from QListView,
    // which would otherwise select the row.
    if (event->button() == Qt::LeftButton && index.isValid() && isRowControl && isRowControl(index, at)) {
        controlPressed_ = index;
        pressed_ = QPersistentModelIndex();
        event->accept();
        return;
    }
    controlPressed_ = QPersistentModelIndex();
    // Persistent indexes follow their row when the model inserts or removes others between press
    // and release, and turn invalid if the row itself goes. The two are never both set, so a
    // release has one meaning.
    pressed_ = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint())) : QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void QuelboThemedListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A press on a control claims its release wherever that lands: sliding off the control or onto
    // another row emits nothing, and the row is not activated either.
    if (const QPersistentModelIndex control = std::exchange(controlPressed_, QPersistentModelIndex()); control.isValid()) {
        event->accept();
        if (event->button() == Qt::LeftButton && index == control && isRowControl && isRowControl(index, at))
            Q_EMIT rowControlClicked(index, at);
        return;
    }
    // Taken out before the base call, so the press is used up even when nothing is emitted.
    const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
    QListView::mouseReleaseEvent(event);
    // A row that cannot be chosen (a section's header) does nothing when clicked.
    if (event->button() == Qt::LeftButton && index.isValid() && index == pressed && (index.flags() & Qt::ItemIsEnabled))
        Q_EMIT rowActivated(index, event->position().toPoint());
}

std::optional<std::pair<QModelIndex, QPoint>> quelboContextMenuRow(QAbstractItemView &view, const QContextMenuEvent &event,
                                                                 QItemSelectionModel::SelectionFlags select, bool selectableOnly)
{
    QModelIndex index;
    QPoint at = event.globalPos();
    // The keyboard branch changes neither current row nor selection, as it works on the row that
    // is already current.
    if (event.reason() == QContextMenuEvent::Keyboard) {
        index = view.currentIndex();
        if (index.isValid())
            at = view.viewport()->mapToGlobal(view.visualRect(index).bottomLeft());
    } else {
        index = view.indexAt(view.viewport()->mapFromGlobal(event.globalPos()));
        // A row that cannot be selected is still returned; `selectableOnly` just keeps it from
        // becoming current.
        if (index.isValid() && view.selectionModel() && (!selectableOnly || (index.flags() & Qt::ItemIsSelectable)))
            view.selectionModel()->setCurrentIndex(index, select);
    }
    if (!index.isValid())
        return std::nullopt;
    return std::pair(index, at);
}

void QuelboThemedListView::contextMenuEvent(QContextMenuEvent *event)
{
    // NoUpdate makes the row under the pointer current without touching the selection.
    if (const auto row = quelboContextMenuRow(*this, *event, QItemSelectionModel::NoUpdate, false))
        Q_EMIT rowContextMenuRequested(row->first, row->second);
    // Accepted off the rows too, so the event does not travel on to the parent widget.
    event->accept();
}

void QuelboThemedListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    indicator_->place();
}

