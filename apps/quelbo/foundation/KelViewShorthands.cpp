/*
 * Places child widgets by equalities such as "left equals the superview's left plus 8". Activating
 * a constraint hands it to the engine of the view's parent, which lays out at once, and again
 * through the event loop when the container or a referenced widget moves, resizes or is shown.
 * Each layout gathers target values per attribute, solves the horizontal and vertical axes
 * separately and sets the geometry. A view needs its parent before a constraint is activated,
 * because the parent determines the engine. Small helpers for visibility and tinting follow at the
 * end.
 */
#include "KelViewShorthands.h"

#include "libs/utilities/ZoLogger.h"

#include <QEvent>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using A = KelLayoutAttribute;

// The per-container solver: equality constraints, resolved one axis at a time.
class Engine : public QObject {
public:
    explicit Engine(QWidget *container)
        : QObject(container)
        , container_(container)
    {
        // of() finds the engine again by this name, which keeps it to one per container.
        setObjectName(QStringLiteral("KelConstraintEngine"));
        container->installEventFilter(this);
    }

    static Engine *of(QWidget *container, bool create)
    {
        if (auto *engine = container->findChild<Engine *>(QStringLiteral("KelConstraintEngine"), Qt::FindDirectChildrenOnly))
            return engine;
        return create ? new Engine(container) : nullptr;
    }

    void add(KelLayoutConstraint *constraint)
    {
        // Adding the same constraint twice keeps one entry, but still runs the layout.
        if (!constraints_.contains(constraint))
            constraints_.append(constraint);
        // The container is left out because its filter was installed in the constructor.
        if (QWidget *other = constraint->other(); other && other != container_ && !watched_.contains(other)) {
            watched_.insert(other);
            other->installEventFilter(this);
        }
        layout();
    }
    void remove(KelLayoutConstraint *constraint)
    {
        // The view is not put back: whatever the remaining constraints do not determine keeps its
        // last value.
        constraints_.removeAll(constraint);
        layout();
    }

    void layout()
    {
        // A constraint is a child of its view and dies with it, which leaves a null pointer in
        // this list; the loop below dereferences entries without a check, so the nulls must go
        // first.
        constraints_.removeAll(nullptr);
        QList<QWidget *> items;
        for (const auto &constraint : std::as_const(constraints_)) {
            if (constraint->isActive() && constraint->item() && !items.contains(constraint->item()))
                items.append(constraint->item());
        }
        // Two passes let a view placed against a sibling see the sibling's new place.
        for (int pass = 0; pass < 2; ++pass) {
            for (QWidget *item : items)
                place(item);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            // The cast pointer serves only for the lookup and is not dereferenced.
            if (watched == container_ || watched_.contains(static_cast<QWidget *>(watched)))
                schedule();
            break;
        default:
            break;
        }
        // The events are only observed; the widget still receives them.
        return false;
    }

private:
    void schedule()
    {
        // Several events in a row, such as a move and a resize, lead to one queued layout.
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the layout, so that an event raised while views are being placed
                // can queue another run.
                pending_ = false;
                layout();
            },
            Qt::QueuedConnection);
    }

    // Gives the rectangle in the container's coordinates, the system that the children's geometry
    // uses.
    QRectF rectOf(QWidget *other) const
    {
        // The container's own geometry() is relative to its parent, so its origin here is zero.
        if (other == container_)
            return QRectF(0, 0, container_->width(), container_->height());
        if (other->parentWidget() == container_)
            return other->geometry();
        // A widget elsewhere in the hierarchy is mapped through global coordinates.
        return QRectF(container_->mapFromGlobal(other->mapToGlobal(QPoint(0, 0))), other->size());
    }

    // Right and bottom are the origin plus the size: a rectangle at 10 with width 100 ends at 110,
    // whereas QRect::right() would give 109. Adjacent views therefore meet without a one-pixel
    // overlap.
    static qreal valueOf(const QRectF &r, A attribute)
    {
        switch (attribute) {
        case A::left: return r.left();
        case A::right: return r.left() + r.width();
        case A::top: return r.top();
        case A::bottom: return r.top() + r.height();
        case A::width: return r.width();
        case A::height: return r.height();
        case A::centerX: return r.left() + r.width() / 2;
        case A::centerY: return r.top() + r.height() / 2;
        }
        return 0;
    }

    struct Target {
        qreal value;
        int priority;
    };

    // Solves one axis: `lead`, `trail`, `size`, `centre` of that axis.
    void solve(const QHash<A, Target> &targets, A lead, A trail, A size, A centre, qreal &origin, qreal &extent) const
    {
        QList<A> present;
        for (A attribute : {lead, trail, size, centre}) {
            if (targets.contains(attribute))
                present.append(attribute);
        }
        // Two values determine an axis, so only the two of highest priority are used. The sort is
        // stable: at equal priority the order is lead, trail, size, centre, so left, right and
        // width together drop the width.
        std::stable_sort(present.begin(), present.end(),
                         [&](A a, A b) { return targets.value(a).priority > targets.value(b).priority; });
        if (present.size() > 2)
            present.resize(2);
        auto has = [&](A a) { return present.contains(a); };
        auto v = [&](A a) { return targets.value(a).value; };
        // In a container 400 wide, left plus 10 and right minus 20 give origin 10 and extent 380 -
        // 10 = 370.
        if (has(lead) && has(trail)) {
            origin = v(lead);
            extent = v(trail) - v(lead);
        } else if (has(lead) && has(size)) {
            origin = v(lead);
            extent = v(size);
        } else if (has(trail) && has(size)) {
            extent = v(size);
            origin = v(trail) - extent;
        } else if (has(centre) && has(size)) {
            extent = v(size);
            origin = v(centre) - extent / 2;
        } else if (has(lead) && has(centre)) {
            // The centre lies half an extent from the leading edge: left 10 and centre 200 give
            // extent 380.
            origin = v(lead);
            extent = 2 * (v(centre) - v(lead));
        } else if (has(trail) && has(centre)) {
            extent = 2 * (v(trail) - v(centre));
            origin = v(trail) - extent;
        } else if (has(lead)) {
            // With a single position, the extent passed in by place() is kept; a single size
            // likewise keeps the origin.
            origin = v(lead);
        } else if (has(trail)) {
            origin = v(trail) - extent;
        } else if (has(centre)) {
            origin = v(centre) - extent / 2;
        } else if (has(size)) {
            extent = v(size);
        }
        // Edges that cross, as in a container narrower than its insets, give an empty extent
        // instead of a negative one.
        extent = std::max<qreal>(0, extent);
    }

    // Computes the view's rectangle from its active constraints; a constraint whose other widget
    // has been destroyed is skipped.
    void place(QWidget *item)
    {
        QHash<A, Target> targets;
        for (const auto &constraint : std::as_const(constraints_)) {
            if (!constraint || !constraint->isActive() || constraint->item() != item || !constraint->other())
                continue;
            const qreal value = valueOf(rectOf(constraint->other()), constraint->otherAttribute()) + constraint->constant();
            const auto known = targets.constFind(constraint->attribute());
            // For two constraints on one attribute the higher priority wins; at equal priority the
            // one added first stays.
            if (known == targets.constEnd() || known->priority < constraint->priority())
                targets.insert(constraint->attribute(), {value, constraint->priority()});
        }
        if (targets.isEmpty())
            return;
        const QSize hint = item->sizeHint();
        qreal x = item->x(), y = item->y();
        // A dimension that is still zero starts from the size hint, so a view pinned only by
        // position does not stay invisible. Without a valid hint the current size is used.
        qreal w = item->width() > 0 || !hint.isValid() ? item->width() : hint.width();
        qreal h = item->height() > 0 || !hint.isValid() ? item->height() : hint.height();
        solve(targets, A::left, A::right, A::width, A::centerX, x, w);
        solve(targets, A::top, A::bottom, A::height, A::centerY, y, h);
        const QRect geometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h)));
        // Setting only a changed rectangle lets the layouts come to rest: a referenced sibling's
        // move queues another run, which then finds nothing to change.
        if (item->geometry() != geometry)
            item->setGeometry(geometry);
    }

    QWidget *container_;
    QList<QPointer<KelLayoutConstraint>> constraints_;
    QSet<QWidget *> watched_;
    bool pending_ = false;
};

KelLayoutConstraint *make(QWidget *view, A attribute, QWidget *other, A otherAttribute, qreal constant)
{
    // The view owns the constraint through the QObject parent, so callers need not delete the
    // result.
    auto *constraint = new KelLayoutConstraint(view, attribute, other, otherAttribute, constant);
    constraint->setActive(true);
    return constraint;
}

KelLayoutConstraint *toSuperview(QWidget *view, A attribute, qreal constant)
{
    // Callers get null here, so the result must be checked before it is used.
    if (!view->parentWidget()) {
        ALog().xwarning(QStringLiteral("missing superview"));
        return nullptr;
    }
    return make(view, attribute, view->parentWidget(), attribute, constant);
}

KelLayoutConstraint *advanced(QWidget *view, A attribute, qreal constant, std::optional<int> priority,
                              const std::optional<QString> &identifier)
{
    if (!view->parentWidget()) {
        ALog().xwarning(QStringLiteral("missing superview"));
        return nullptr;
    }
    auto *constraint = new KelLayoutConstraint(view, attribute, view->parentWidget(), attribute, constant);
    // Priority and identifier are set before activation because that runs the layout at once, and
    // setPriority() does not start a new one.
    if (priority)
        constraint->setPriority(*priority);
    if (identifier)
        constraint->setIdentifier(*identifier);
    constraint->setActive(true);
    return constraint;
}

} // namespace

KelLayoutConstraint::KelLayoutConstraint(QWidget *item, KelLayoutAttribute attribute, QWidget *other,
                                         KelLayoutAttribute otherAttribute, qreal constant)
    : QObject(item)
    , item_(item)
    , other_(other)
    , attribute_(attribute)
    , otherAttribute_(otherAttribute)
    , constant_(constant)
{
}

void KelLayoutConstraint::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // The container is the parent at this moment. Without one the constraint is marked active but
    // joins no engine, and a repeated setActive(true) returns early above.
    QWidget *container = item_ ? item_->parentWidget() : nullptr;
    if (!container)
        return;
    // Only activation may create an engine; deactivation uses an existing one or does nothing.
    if (Engine *engine = Engine::of(container, active)) {
        if (active)
            engine->add(this);
        else
            engine->remove(this);
    }
}

namespace KelConstraintLayout {
void layoutChildren(QWidget *container)
{
    // A container without constraints has no engine and is left alone.
    if (Engine *engine = Engine::of(container, false))
        engine->layout();
}
} // namespace KelConstraintLayout

KelLayoutConstraint *util_center_x_anchor(QWidget *view) { return toSuperview(view, A::centerX, 0); }
KelLayoutConstraint *util_center_y_anchor(QWidget *view) { return toSuperview(view, A::centerY, 0); }
KelLayoutConstraint *util_fill_width_anchor(QWidget *view) { return toSuperview(view, A::width, 0); }
KelLayoutConstraint *util_fill_height_anchor(QWidget *view) { return toSuperview(view, A::height, 0); }
KelLayoutConstraint *util_align_top_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::top, pixel); }
KelLayoutConstraint *util_align_left_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::left, pixel); }
// The pixel distance is negated for bottom and right, so a positive value insets the view: 12 in a
// container 300 high puts the bottom edge at 288.
KelLayoutConstraint *util_align_bottom_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::bottom, -pixel); }
KelLayoutConstraint *util_align_right_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::right, -pixel); }

KelLayoutConstraint *util_align_top_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority,
                                               const std::optional<QString> &identifier)
{
    return advanced(view, A::top, pixel, priority, identifier);
}
KelLayoutConstraint *util_align_left_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority,
                                                const std::optional<QString> &identifier)
{
    return advanced(view, A::left, pixel, priority, identifier);
}
KelLayoutConstraint *util_align_bottom_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority,
                                                  const std::optional<QString> &identifier)
{
    // Negated as in the plain bottom shorthand, so positive values point inward here too.
    return advanced(view, A::bottom, -pixel, priority, identifier);
}
KelLayoutConstraint *util_align_right_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority,
                                                 const std::optional<QString> &identifier)
{
    return advanced(view, A::right, -pixel, priority, identifier);
}

void util_fill_superview(QWidget *view)
{
    if (!view->parentWidget()) {
        ALog().xwarning(QStringLiteral("missing superview"));
        return;
    }
    QWidget *super = view->parentWidget();
    // Size and centre determine both axes: for width 401 the origin is 200.5 - 200.5 = 0. Each
    // call runs a layout, so the view passes through intermediate geometries.
    make(view, A::width, super, A::width, 0);
    make(view, A::height, super, A::height, 0);
    make(view, A::centerX, super, A::centerX, 0);
    make(view, A::centerY, super, A::centerY, 0);
}

KelLayoutConstraint *util_align_top_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    // A positive distance leaves a gap below the other view: with its bottom at 110 and 8 pixels,
    // this view starts at 118.
    return make(view, A::top, other, A::bottom, pixel);
}
KelLayoutConstraint *util_align_top_anchor_to_top_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::top, other, A::top, pixel);
}
KelLayoutConstraint *util_align_left_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::left, other, A::right, pixel);
}
KelLayoutConstraint *util_align_left_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::left, other, A::left, pixel);
}
KelLayoutConstraint *util_align_bottom_anchor_to_top_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    // Negated so that a positive distance is a gap above the other view: its top at 200 and 8
    // pixels put this bottom edge at 192.
    return make(view, A::bottom, other, A::top, -pixel);
}
KelLayoutConstraint *util_align_bottom_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::bottom, other, A::bottom, -pixel);
}
KelLayoutConstraint *util_align_right_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::right, other, A::left, -pixel);
}
KelLayoutConstraint *util_align_right_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::right, other, A::right, -pixel);
}
KelLayoutConstraint *util_center_x_anchor_to_center_x_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    // Centre offsets are not negated: positive values move the view right, or down in the vertical
    // counterpart.
    return make(view, A::centerX, other, A::centerX, pixel);
}
KelLayoutConstraint *util_center_y_anchor_to_center_y_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::centerY, other, A::centerY, pixel);
}

void hide_nsview(QWidget *view, bool hidden)
{
    // isHidden() reports the view's own state, so a view that is invisible only because its parent
    // is hidden does not count as hidden.
    if (view->isHidden() != hidden)
        view->setHidden(hidden);
}

void show_nsview(QWidget *view, bool shown) { hide_nsview(view, !shown); }

QImage xzv_tintWithColor(const QImage &image, const QColor &color)
{
    // The new image has undefined pixels; the fill in Source mode overwrites them all instead of
    // blending with them.
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    // Matching the source's ratio before painting starts makes the drawing below map pixel to
    // pixel.
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(0, 0), image.size()), color);
    // Only the colour remains where the image is opaque.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // Multiplies the filled colour by the image's alpha: a half-transparent pixel keeps half the
    // colour, a fully transparent one none.
    painter.drawImage(QPoint(0, 0), image);
    // Painting ends before the image is returned, so no painter is active on it.
    painter.end();
    return tinted;
}
