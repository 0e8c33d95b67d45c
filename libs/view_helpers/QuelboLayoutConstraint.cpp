/*
 * Keeps widgets at the geometry their rules ask for. Each rule is a QObject child of the widget it
 * lays out, and apply() collects the active rules among those children, turns them into known
 * positions and sizes per axis, solves both axes and sets the geometry once. Active rules filter
 * the events of both widgets, so a move or resize of either runs apply() again; the geometry it
 * sets can raise further such events, which is why it stops when nothing changes and limits its
 * nesting.
 */
#include "QuelboLayoutConstraint.h"

#include <QEvent>

#include <cmath>
#include <optional>

namespace {

constexpr char kTranslatesProperty[] = "zoTranslatesAutoresizingMaskIntoConstraints";

// The other widget's frame in the coordinates of `view`'s parent; the parent
// itself is the rectangle at the origin.
QRectF frameInParentOf(const QWidget *view, const QWidget *other)
{
    const QWidget *parent = view->parentWidget();
    if (other == parent)
        return QRectF(QPointF(0, 0), QSizeF(other->size()));
    if (other->parentWidget() == parent)
        return QRectF(other->geometry());
    if (!parent)
        return QRectF(other->geometry());
    const QPoint origin = other->mapTo(other->window(), QPoint(0, 0));
    const QPoint parentOrigin = parent->mapTo(parent->window(), QPoint(0, 0));
    // Inside one window the difference of origins is enough: `other` at (120, 40) and the parent
    // at (20, 10) give (100, 30). Separate windows are compared through global positions.
    if (other->window() == parent->window())
        return QRectF(QPointF(origin - parentOrigin), QSizeF(other->size()));
    return QRectF(QPointF(other->mapToGlobal(QPoint(0, 0)) - parent->mapToGlobal(QPoint(0, 0))), QSizeF(other->size()));
}

qreal attributeValue(const QRectF &frame, QuelboLayoutConstraint::Attribute attribute)
{
    using A = QuelboLayoutConstraint::Attribute;
    switch (attribute) {
    case A::left: return frame.left();
    // Left 10 and width 50 give 60, the true edge; QRect::right() would give 59.
    case A::right: return frame.left() + frame.width();
    case A::top: return frame.top();
    case A::bottom: return frame.top() + frame.height();
    case A::centerX: return frame.left() + frame.width() / 2;
    case A::centerY: return frame.top() + frame.height() / 2;
    case A::width: return frame.width();
    case A::height: return frame.height();
    case A::notAnAttribute: return 0;
    }
    return 0;
}

// An empty member means no active rule fixes it; `maxSize` only limits a size found otherwise.
struct Axis {
    std::optional<qreal> start, end, center, size, maxSize;
};

// Position and length on one axis from the rules that fix them.
std::pair<qreal, qreal> solve(const Axis &axis, qreal currentStart, qreal currentSize)
{
    // An explicit size wins over one derived from two positions. Start 10 and end 110 give 100;
    // start 10 and centre 60 give 2 * 50 = 100.
    qreal size = currentSize;
    if (axis.size)
        size = *axis.size;
    else if (axis.start && axis.end)
        size = *axis.end - *axis.start;
    else if (axis.start && axis.center)
        size = 2 * (*axis.center - *axis.start);
    else if (axis.end && axis.center)
        size = 2 * (*axis.end - *axis.center);
    if (axis.maxSize)
        size = std::min(size, *axis.maxSize);
    // Crossed edges, such as start 50 and end 30, give 0 instead of -20.
    size = std::max<qreal>(size, 0);

    // Start wins over end, and end over centre. With start 10, end 110 and a cap of 80, the widget
    // stays at 10 and ends at 90.
    qreal start = currentStart;
    if (axis.start)
        start = *axis.start;
    else if (axis.end)
        start = *axis.end - size;
    else if (axis.center)
        start = *axis.center - size / 2;
    return {start, size};
}

int applyDepth = 0; // guards against rules that chase each other forever

} // namespace

QuelboLayoutConstraint::QuelboLayoutConstraint(QWidget *firstItem, Attribute firstAttribute, Relation relation, QWidget *secondItem,
                                       Attribute secondAttribute, qreal constant)
    : QObject(firstItem),
      first_(firstItem),
      firstAttribute_(firstAttribute),
      relation_(relation),
      second_(secondItem),
      secondAttribute_(secondAttribute),
      constant_(constant)
{
}

QuelboLayoutConstraint::~QuelboLayoutConstraint()
{
    // Either widget may be gone already; the rule itself is deleted along with the first one.
    if (second_)
        second_->removeEventFilter(this);
    if (first_)
        first_->removeEventFilter(this);
}

void QuelboLayoutConstraint::setConstant(qreal constant)
{
    constant_ = constant;
    if (active_)
        apply(first_);
}

void QuelboLayoutConstraint::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    // Watch the reference for moves and resizes, and the widget itself so a
    // resize from elsewhere cannot break the rule (a "up to" size stays capped).
    for (QWidget *watched : {second_.data(), first_.data()}) {
        if (!watched)
            continue;
        if (active)
            watched->installEventFilter(this);
        else
            watched->removeEventFilter(this);
    }
    if (active)
        apply(first_);
}

bool QuelboLayoutConstraint::eventFilter(QObject *watched, QEvent *event)
{
    if (active_ && (watched == second_ || watched == first_)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        apply(first_);
    return QObject::eventFilter(watched, event);
}

void QuelboLayoutConstraint::apply(QWidget *view)
{
    if (!view || applyDepth > 32)
        return;
    Axis horizontal, vertical;
    bool any = false;
    const auto constraints = view->findChildren<QuelboLayoutConstraint *>(Qt::FindDirectChildrenOnly);
    // Children come in creation order, so of two rules for the same attribute the later one wins.
    for (const QuelboLayoutConstraint *c : constraints) {
        if (!c->active_ || c->first_ != view)
            continue;
        if (c->secondAttribute_ != Attribute::notAnAttribute && !c->second_)
            continue; // the other widget is gone
        const qreal reference = c->second_ && c->secondAttribute_ != Attribute::notAnAttribute
            ? attributeValue(frameInParentOf(view, c->second_), c->secondAttribute_)
            : 0;
        const qreal value = reference + c->constant_;
        // Only width and height heed this; an edge or centre rule acts as equal whatever its
        // relation.
        const bool upTo = c->relation_ == Relation::lessThanOrEqual;
        switch (c->firstAttribute_) {
        case Attribute::left: horizontal.start = value; break;
        case Attribute::right: horizontal.end = value; break;
        case Attribute::centerX: horizontal.center = value; break;
        case Attribute::width: (upTo ? horizontal.maxSize : horizontal.size) = value; break;
        case Attribute::top: vertical.start = value; break;
        case Attribute::bottom: vertical.end = value; break;
        case Attribute::centerY: vertical.center = value; break;
        case Attribute::height: (upTo ? vertical.maxSize : vertical.size) = value; break;
        case Attribute::notAnAttribute: continue;
        }
        any = true;
    }
    if (!any)
        return;
    const QRect current = view->geometry();
    const auto [x, width] = solve(horizontal, current.x(), current.width());
    const auto [y, height] = solve(vertical, current.y(), current.height());
    // Position and length are rounded separately, halves away from zero: width 50 centred in 101
    // starts at 25.5 and lands at 26.
    const QRect target(int(std::lround(x)), int(std::lround(y)), int(std::lround(width)), int(std::lround(height)));
    // Ends the echo: a nested call caused by the setGeometry() below finds the widget already in
    // place.
    if (target == current)
        return;
    ++applyDepth;
    view->setGeometry(target);
    --applyDepth;
}

bool usesLayoutConstraints(const QWidget *view)
{
    // A widget without the property counts as true. apply() does not read this flag.
    const QVariant value = view->property(kTranslatesProperty);
    return !value.isValid() || value.toBool();
}

void setUsesLayoutConstraints(QWidget *view, bool translates)
{
    view->setProperty(kTranslatesProperty, translates);
}
