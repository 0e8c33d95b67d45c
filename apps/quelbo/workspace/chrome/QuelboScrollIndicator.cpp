/*
 * Paints a scroll thumb from the view's vertical scroll bar, which keeps its range and value even
 * while hidden by policy. Range and value changes trigger a repaint, and an event filter on the
 * viewport triggers a new placement when it moves or resizes. The thumb's offset and length come
 * from QuelboThemedScrollView, and nothing is painted when that yields none.
 */
#include "QuelboScrollIndicator.h"

#include "QuelboChromeColors.h"
#include "QuelboChromePainting.h"
#include "QuelboThemedScrollView.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

QuelboScrollIndicator::QuelboScrollIndicator(QAbstractScrollArea *view) : QWidget(view), view_(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    const auto repaint = [this] { update(); };
    connect(view_->verticalScrollBar(), &QScrollBar::rangeChanged, this, repaint);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    view_->viewport()->installEventFilter(this);
    place();
}

void QuelboScrollIndicator::applyItemViewLook(QAbstractItemView *view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->setAutoFillBackground(false);
    view->viewport()->setAutoFillBackground(false);
    view->setAttribute(Qt::WA_TranslucentBackground);
}

void QuelboScrollIndicator::place()
{
    // The indicator is a child of the view and a sibling of the viewport, so the viewport's
    // geometry applies unchanged. Raising it keeps the thumb above the viewport.
    setGeometry(view_->viewport()->geometry());
    raise();
    update();
}

bool QuelboScrollIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(watched, event);
}

void QuelboScrollIndicator::paintEvent(QPaintEvent *)
{
    const QScrollBar *bar = view_->verticalScrollBar();
    const qreal viewport = view_->viewport()->height();
    // This sum holds when the bar counts pixels, as it does under the ScrollPerPixel mode set in
    // applyItemViewLook. A 300-pixel viewport with a maximum of 700 gives 1000 of content; a value
    // of 200 is passed on as the offset -200.
    const qreal content = viewport + bar->maximum();
    const auto thumb = QuelboThemedScrollView::indicator(viewport, content, -qreal(bar->value()));
    if (!thumb)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QuelboChromeColors::withOpacity(QuelboChromeColors::current(view_).colour(QuelboColourRole::muted), 0.72);
    // Four wide and starting 7 from the right edge, the thumb leaves a gap of 3.
    QuelboChromePainting::fillRounded(painter, QRectF(width() - 7, thumb->offset, 4, thumb->length), QuelboRadius::tight, colour);
}
