/*
 * Hides the system scroll bars but keeps them as the scrolling machinery, and draws thin thumbs on
 * an overlay widget laid exactly over the viewport. The thumbs are computed at each paint from the
 * content's current size and position, so nothing about them is stored. Whatever can change them
 * therefore only has to repaint the overlay: the bars' signals, the content's moves and resizes,
 * and a theme change.
 */
#include "QuelboThemedScrollView.h"

#include "QuelboChromePainting.h"
#include "QuelboChromeColors.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr qreal kThickness = 4;
constexpr qreal kMinimumThumb = 24;
constexpr qreal kEdgeInset = 3;
} // namespace

// Drawn above the viewport; takes no pointer events, so the content below
// gets every click.
class QuelboThemedScrollView::Overlay : public QWidget {
public:
    explicit Overlay(QuelboThemedScrollView *view)
        : QWidget(view)
        , view_(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = QuelboChromeColors::withOpacity(QuelboChromeColors::current(view_).colour(QuelboColourRole::muted), 0.72);
        // The overlay has the viewport's geometry, so offsets along the track are used as widget
        // coordinates unchanged.
        if (const auto v = view_->verticalIndicator()) {
            const QRectF thumb(width() - kEdgeInset - kThickness, v->offset, kThickness, v->length);
            QuelboChromePainting::fillRounded(painter, thumb, kThickness / 2, colour);
        }
        if (const auto h = view_->horizontalIndicator()) {
            const QRectF thumb(h->offset, height() - kEdgeInset - kThickness, h->length, kThickness);
            QuelboChromePainting::fillRounded(painter, thumb, kThickness / 2, colour);
        }
    }

private:
    QuelboThemedScrollView *view_;
};

// A viewport of 200 over content of 800 at origin -300 overflows by 600: the thumb is 200 * 200 /
// 800 = 50, the travel 150, the progress 0.5, so the offset is 75. With content of 4000 the thumb
// would be 10 and is raised to 24.
std::optional<QuelboThemedScrollView::Indicator> QuelboThemedScrollView::indicator(qreal viewport, qreal content, qreal origin)
{
    const qreal overflow = content - viewport;
    // Also keeps the divisions below away from zero.
    if (overflow <= 1)
        return std::nullopt;
    const qreal thumb = std::max(viewport * viewport / content, kMinimumThumb);
    // A viewport shorter than the least thumb leaves no travel, and the thumb stays at the start.
    const qreal travel = std::max(viewport - thumb, qreal(0));
    // The origin is negative once scrolled, hence the sign. The clamp holds the thumb at its end
    // when the content lies beyond its range.
    const qreal progress = std::clamp(-origin / overflow, qreal(0), qreal(1));
    return Indicator{progress * travel, thumb};
}

QuelboThemedScrollView::QuelboThemedScrollView(Qt::Orientations axes, QWidget *content, QWidget *parent)
    : QScrollArea(parent)
    , axes_(axes)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    if (content) {
        setWidget(content);
        // After setWidget, which fills the content's background: the view draws on its parent's surface.
        content->setAutoFillBackground(false);
        // The content can grow or move while the view keeps its size, which resizeEvent would not
        // report.
        content->installEventFilter(this);
    }
    overlay_ = new Overlay(this);
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()}) {
        // With the overlay as receiver, Qt drops these connections when it is destroyed.
        connect(bar, &QScrollBar::valueChanged, overlay_, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::rangeChanged, overlay_, qOverload<>(&QWidget::update));
    }
    connect(&QuelboThemeManager::shared(), &QuelboThemeManager::changed, overlay_, qOverload<>(&QWidget::update));
    placeOverlay();
}

QuelboScrollMetrics QuelboThemedScrollView::metrics() const
{
    const QWidget *content = widget();
    if (!content)
        return {};
    // QScrollArea makes the content a child of the viewport, so its position is already relative
    // to it.
    return {QSizeF(content->size()), QPointF(content->pos())};
}

std::optional<QuelboThemedScrollView::Indicator> QuelboThemedScrollView::verticalIndicator() const
{
    if (!(axes_ & Qt::Vertical))
        return std::nullopt;
    const QuelboScrollMetrics m = metrics();
    return indicator(viewport()->height(), m.contentSize.height(), m.origin.y());
}

std::optional<QuelboThemedScrollView::Indicator> QuelboThemedScrollView::horizontalIndicator() const
{
    if (!(axes_ & Qt::Horizontal))
        return std::nullopt;
    const QuelboScrollMetrics m = metrics();
    return indicator(viewport()->width(), m.contentSize.width(), m.origin.x());
}

void QuelboThemedScrollView::placeOverlay()
{
    // The overlay is the viewport's sibling, so both geometries are in the view's coordinates;
    // raising it puts it on top.
    overlay_->setGeometry(viewport()->geometry());
    overlay_->raise();
    overlay_->update();
}

void QuelboThemedScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // An axis that does not scroll gives the content exactly the viewport's length.
    if (QWidget *content = widget()) {
        // Renewed at each resize, as an old cap would hold the content to its former length when
        // the viewport grows.
        if (!(axes_ & Qt::Horizontal))
            content->setMaximumWidth(viewport()->width());
        if (!(axes_ & Qt::Vertical))
            content->setMaximumHeight(viewport()->height());
    }
    placeOverlay();
}

bool QuelboThemedScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        overlay_->update();
    // Passed on in every case: QScrollArea filters its content's events itself to keep the scroll
    // ranges up to date.
    return QScrollArea::eventFilter(watched, event);
}
