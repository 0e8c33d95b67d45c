/*
 * Turns mouse drags on a thin bar into changes of one length. A press records the pointer, the
 * first real move records the length the drag starts from, and every later move computes the new
 * length from those two. Each change is stored and signalled at once; the commit callback runs
 * once, when the drag ends or a double click resets the length.
 */
#include "QuelboSplitter.h"

#include "QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kThickness = 7;
constexpr qreal kMinimumDrag = 1;
} // namespace

// With bounds the wrong way round the upper one wins: 5 in 10 to 8 is raised to 10, then lowered
// to 8. std::clamp would be undefined there.
double QuelboSplitter::clamp(double value, Range range) { return std::min(std::max(value, range.lower), range.upper); }

double QuelboSplitter::roundedPoint(double value) { return std::round(value); }

// From an origin of 200 in the range 100 to 220, a move of 30.4 gives 230.4, held to 220.
// Inverted, the same move gives 169.6, rounded to 170; if the current value is 170 already,
// nothing is written.
std::optional<double> QuelboSplitter::dragStep(double dragOrigin, double translation, Range range, bool inverted, double current)
{
    const double t = inverted ? -translation : translation;
    const double candidate = roundedPoint(clamp(dragOrigin + t, range));
    if (std::abs(candidate - current) < 0.5)
        return std::nullopt;
    return candidate;
}

std::optional<double> QuelboSplitter::resetStep(std::optional<double> reset, Range range)
{
    if (!reset)
        return std::nullopt;
    // Held to the range but not rounded, so a reset length of 180.5 keeps its half point.
    return clamp(*reset, range);
}

QuelboSplitter::QuelboSplitter(Axis axis, const QuelboChromeColors &ink, double value, Range range, bool inverted,
                               std::optional<double> reset, std::function<void()> onCommit, QWidget *parent)
    : QWidget(parent)
    , axis_(axis)
    , ink_(ink)
    , value_(value)
    , range_(range)
    , inverted_(inverted)
    , reset_(reset)
    , onCommit_(std::move(onCommit))
{
    if (axis == Axis::columns) {
        setFixedWidth(kThickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(kThickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

QSize QuelboSplitter::sizeHint() const { return axis_ == Axis::columns ? QSize(kThickness, 40) : QSize(40, kThickness); }

void QuelboSplitter::setColors(const QuelboChromeColors &ink)
{
    if (ink_ == ink)
        return;
    ink_ = ink;
    update();
}

void QuelboSplitter::showEvent(QShowEvent *event)
{
    // Drawn above its neighbours, so a region's own drawing never covers the bar.
    raise();
    QWidget::showEvent(event);
}

void QuelboSplitter::write(double value)
{
    // Stored before the signal, so a slot that reads value() finds the new length.
    value_ = value;
    Q_EMIT valueChanged(value);
}

void QuelboSplitter::enterEvent(QEnterEvent *event)
{
    hovering_ = true;
    update();
    QWidget::enterEvent(event);
}

void QuelboSplitter::leaveEvent(QEvent *event)
{
    hovering_ = false;
    update();
    QWidget::leaveEvent(event);
}

void QuelboSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Window coordinates: the bar moves under the pointer while dragging.
    pressPoint_ = event->globalPosition();
}

void QuelboSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressPoint_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->globalPosition() - *pressPoint_;
    // The threshold counts only until the drag begins. After that, coming back to the press point
    // is a step like any other.
    if (!dragOrigin_ && std::hypot(moved.x(), moved.y()) < kMinimumDrag)
        return;
    if (!dragOrigin_)
        dragOrigin_ = value_;
    const double translation = axis_ == Axis::columns ? moved.x() : moved.y();
    // The whole distance from the press is applied to the starting length, so rounding does not
    // add up over many moves. A pointer that overshoots the range by 30 points must come back
    // those 30 before the bar follows again.
    if (const auto next = dragStep(*dragOrigin_, translation, range_, inverted_, value_))
        write(*next);
}

void QuelboSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    pressPoint_.reset();
    // A press released without a drag commits nothing.
    if (!dragOrigin_)
        return;
    // Cleared before the callback, so dragging() is already false inside it.
    dragOrigin_.reset();
    if (onCommit_)
        onCommit_();
}

// No press point is recorded here, so moving with the second press held starts no drag, and the
// release that follows does not commit again.
void QuelboSplitter::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto reset = resetStep(reset_, range_);
    if (!reset)
        return;
    write(*reset);
    if (onCommit_)
        onCommit_();
}

void QuelboSplitter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ink_.colour(QuelboColourRole::canvas));
    const QRectF bounds(rect());
    const QPointF centre = bounds.center();
    QRectF line, grip;
    if (axis_ == Axis::columns) {
        line = QRectF(centre.x() - 0.5, 0, 1, bounds.height());
        grip = QRectF(centre.x() - 1.5, centre.y() - 14, 3, 28);
    } else {
        line = QRectF(0, centre.y() - 0.5, bounds.width(), 1);
        grip = QRectF(centre.x() - 14, centre.y() - 1.5, 28, 3);
    }
    painter.fillRect(line, ink_.colour(QuelboColourRole::divider));
    const QColor gripColour = hovering_ ? ink_.colour(QuelboColourRole::highlight) : QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::muted), 0.72);
    // A capsule: the grip rounds by half its thickness.
    QuelboChromePainting::fillRounded(painter, grip, qMin(grip.width(), grip.height()) / 2, gripColour);
}
