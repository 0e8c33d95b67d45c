#include "QuelboThemedListView.h"

#include "QuelboChromeColors.h"
#include "QuelboChromePainting.h"
#include "QuelboThemedScrollView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// The capsule indicator of the themed scroll views, over the viewport; clicks pass through.
class QuelboThemedListView::Indicator : public QWidget {
public:
    explicit Indicator(QuelboThemedListView *view) : QWidget(view), view_(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QScrollBar *bar = view_->verticalScrollBar();
        const qreal viewport = view_->viewport()->height();
        const qreal content = viewport + bar->maximum();
        const auto thumb = QuelboThemedScrollView::indicator(viewport, content, -qreal(bar->value()));
        if (!thumb)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = QuelboChromeColors::withOpacity(QuelboChromeColors::current(view_).secondaryText(), 0.72);
        QuelboChromePainting::fillRounded(painter, QRectF(width() - 7, thumb->offset, 4, thumb->length), 2, colour);
    }

private:
    QuelboThemedListView *view_;
};

QuelboThemedListView::QuelboThemedListView(QWidget *parent) : QListView(parent), indicator_(new Indicator(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, indicator_, qOverload<>(&QWidget::update));
    placeIndicator();
}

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
        if (current.isValid() && event->modifiers() == Qt::NoModifier) {
            if (spaceToggles_)
                Q_EMIT rowToggled(current);
            else
                Q_EMIT rowActivated(current, std::nullopt);
            event->accept();
            return;
        }
        break;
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
    QListView::focusInEvent(event);
    if (!hadCurrent && selectionModel() && currentIndex().isValid() && !selectionModel()->isSelected(currentIndex()))
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void QuelboThemedListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() == Qt::LeftButton && index.isValid() && isRowControl && isRowControl(index, at)) {
        controlPressed_ = index;
        pressed_ = QPersistentModelIndex();
        event->accept();
        return;
    }
    controlPressed_ = QPersistentModelIndex();
    pressed_ = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint())) : QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void QuelboThemedListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (const QPersistentModelIndex control = std::exchange(controlPressed_, QPersistentModelIndex()); control.isValid()) {
        event->accept();
        if (event->button() == Qt::LeftButton && index == control && isRowControl && isRowControl(index, at))
            Q_EMIT rowControlClicked(index, at);
        return;
    }
    const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && index == pressed)
        Q_EMIT rowActivated(index, event->position().toPoint());
}

void QuelboThemedListView::contextMenuEvent(QContextMenuEvent *event)
{
    QModelIndex index;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        index = currentIndex();
        if (index.isValid())
            at = viewport()->mapToGlobal(visualRect(index).bottomLeft());
    } else {
        index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
        if (index.isValid() && selectionModel())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    if (index.isValid())
        Q_EMIT rowContextMenuRequested(index, at);
    event->accept();
}

void QuelboThemedListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    placeIndicator();
}

void QuelboThemedListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    indicator_->update();
}

void QuelboThemedListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QListView::rowsInserted(parent, start, end);
    indicator_->update();
}

void QuelboThemedListView::placeIndicator()
{
    indicator_->setGeometry(viewport()->geometry());
    indicator_->raise();
    indicator_->update();
}
