/*
 * Shows a number of rows whose look, tooltips and accessible texts come from callbacks. The inner
 * model holds little more than the count, and the inner delegate forwards each paint to the row
 * painter. Mouse events keep the hovered and the pressed row, which decide the hover flag given to
 * the painter and whether a release counts as a click.
 */
#include "QuelboPanelListView.h"

#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

class QuelboPanelListView::Rows : public QAbstractListModel {
public:
    explicit Rows(QuelboPanelListView *view) : QAbstractListModel(view), view_(view) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= count_)
            return {};
        if (role == Qt::AccessibleTextRole && view_->accessible_)
            return view_->accessible_(index.row());
        return {};
    }
    void reset(int count)
    {
        // The reset invalidates every index, so the view keeps rows as plain numbers between
        // events.
        beginResetModel();
        count_ = count;
        endResetModel();
    }

private:
    QuelboPanelListView *view_;
    int count_ = 0;
};

class QuelboPanelListView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(QuelboPanelListView *view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {1, view_->rowHeight_}; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!view_->painter_)
            return;
        painter->save();
        view_->painter_(*painter, option.rect, index.row(), index.row() == view_->hoveredRow_);
        painter->restore();
    }

private:
    QuelboPanelListView *view_;
};

QuelboPanelListView::QuelboPanelListView(int rowHeight, RowPainter painter, QWidget *parent)
    : QuelboThemedListView(parent)
    , rowHeight_(rowHeight)
    , painter_(std::move(painter))
    , rows_(new Rows(this))
{
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new Delegate(this));
    setModel(rows_);
    verticalScrollBar()->setSingleStep(rowHeight_);
}

void QuelboPanelListView::setRowCount(int count)
{
    // Read before the reset and put back after the layout, when the scroll bar has its new range;
    // setValue clamps it if the list became shorter.
    const int scroll = verticalScrollBar()->value();
    rows_->reset(count);
    if (hoveredRow_ >= count)
        hoveredRow_ = -1;
    // The row number may now stand for other content, so a press begun before the change can't
    // become a click after it.
    pressedRow_ = -1;
    // Lays the rows out now rather than on the next event, or the scroll value would be clamped to
    // an outdated range.
    doItemsLayout();
    verticalScrollBar()->setValue(scroll);
    viewport()->update();
}

int QuelboPanelListView::rowCount() const { return rows_->rowCount(); }

QRect QuelboPanelListView::rowRect(int row) const { return visualRect(rows_->index(row)); }

void QuelboPanelListView::mousePressEvent(QMouseEvent *event)
{
    pressedRow_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()).row() : -1;
    event->accept();
}

void QuelboPanelListView::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = indexAt(event->position().toPoint()).row();
    // Cleared before the signal goes out, so a handler that changes the rows meets no leftover
    // press.
    const int pressed = std::exchange(pressedRow_, -1);
    event->accept();
    // A press and a release both below the last row give -1 twice; the check for row >= 0 keeps
    // that from counting as a click.
    if (event->button() == Qt::LeftButton && row >= 0 && row == pressed)
        Q_EMIT rowClicked(row, event->position().toPoint());
}

void QuelboPanelListView::mouseMoveEvent(QMouseEvent *event)
{
    const int row = indexAt(event->position().toPoint()).row();
    if (row != hoveredRow_) {
        hoveredRow_ = row;
        viewport()->update();
    }
    event->accept();
}

void QuelboPanelListView::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = indexAt(event->pos()).row();
    if (row >= 0)
        Q_EMIT rowContextMenuRequested(row, event->globalPos());
    event->accept();
}

bool QuelboPanelListView::viewportEvent(QEvent *event)
{
    // No mouse move follows once the pointer is outside, so the hover has to be dropped here.
    if (event->type() == QEvent::Leave && hoveredRow_ != -1) {
        hoveredRow_ = -1;
        viewport()->update();
    } else if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = indexAt(help->pos()).row();
        const QString text = row >= 0 && tooltip_ ? tooltip_(row, help->pos()) : QString();
        // An empty text also takes down the tip of the row the pointer came from; the row's
        // rectangle given to showText hides the tip when the pointer leaves it.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(), rowRect(row));
        return true;
    }
    return QuelboThemedListView::viewportEvent(event);
}
