/*
 * Forwards calls made on a QObject to the free functions on widgets, so the same layout operations
 * can be reached by name. Each forwarding method passes the held widget as the first argument and
 * hands back what the free function returns; no layout is worked out here. The sign given to
 * `pixel` and the handling of a widget without a parent are decided in those functions, so a
 * change there shows up here too.
 */
#include "QuelboViewActions.h"

#include "libs/utilities/QuelboViewExtensions.h"

// The wrapper does not own the widget: `parent` only governs the wrapper's own lifetime, and
// `view_` turns null if the widget is destroyed first.
ZoViewRuntime::ZoViewRuntime(QWidget *view, QObject *parent) : QObject(parent), view_(view) {}

// The leading `::` picks the free function; without it the name would find this member, which
// takes no argument.
QList<QWidget *> ZoViewRuntime::all_sub_views() const { return ::all_sub_views(view_); }

void ZoViewRuntime::util_fill_superview()
{
    ::util_fill_superview(view_.data());
}

void ZoViewRuntime::util_fill_superview_to_edges()
{
    ::util_fill_superview_to_edges(view_.data());
}

ZoLayoutConstraint *ZoViewRuntime::util_fill_height_anchor()
{
    return ::util_fill_height_anchor(view_.data());
}

ZoLayoutConstraint *ZoViewRuntime::util_fill_width_anchor()
{
    return ::util_fill_width_anchor(view_.data());
}

// Null comes back when the widget has no parent, as for the other rules made against the parent.
ZoLayoutConstraint *ZoViewRuntime::util_align_center_x_anchorWithPixel(qreal pixel)
{
    return ::util_align_center_x_anchor(view_.data(), pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_center_y_anchorWithPixel(qreal pixel)
{
    return ::util_align_center_y_anchor(view_.data(), pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_top_anchorWithPixel(qreal pixel)
{
    return ::util_align_top_anchor(view_.data(), pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_left_anchorWithPixel(qreal pixel)
{
    return ::util_align_left_anchor(view_.data(), pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_bottom_anchorWithPixel(qreal pixel)
{
    return ::util_align_bottom_anchor(view_.data(), pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_right_anchorWithPixel(qreal pixel)
{
    return ::util_align_right_anchor(view_.data(), pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_height_anchorWithPixel(qreal pixel)
{
    return ::util_height_anchor(view_.data(), pixel);
}

// Only a cap: heights below `pixel` are left alone.
ZoLayoutConstraint *ZoViewRuntime::util_height_anchor_less_thanWithPixel(qreal pixel)
{
    return ::util_height_anchor_less_than(view_.data(), pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_width_anchorWithPixel(qreal pixel)
{
    return ::util_width_anchor(view_.data(), pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_width_anchor_less_thanWithPixel(qreal pixel)
{
    return ::util_width_anchor_less_than(view_.data(), pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_top_anchor_to_bottom_of_viewWithView(QWidget *other, qreal pixel)
{
    return ::util_align_top_anchor_to_bottom_of_view(view_.data(), other, pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_bottom_anchor_to_bottom_of_viewWithView(QWidget *other, qreal pixel)
{
    return ::util_align_bottom_anchor_to_bottom_of_view(view_.data(), other, pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_right_anchor_to_left_of_viewWithView(QWidget *other, qreal pixel)
{
    return ::util_align_right_anchor_to_left_of_view(view_.data(), other, pixel);
}

// `pixel` is added here, unlike for the right edge against the parent: 8 moves past the other
// widget's right edge by 8.
ZoLayoutConstraint *ZoViewRuntime::util_align_right_anchor_to_right_of_viewWithView(QWidget *other, qreal pixel)
{
    return ::util_align_right_anchor_to_right_of_view(view_.data(), other, pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_left_anchor_to_right_of_viewWithView(QWidget *other, qreal pixel)
{
    return ::util_align_left_anchor_to_right_of_view(view_.data(), other, pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_center_x_anchor_to_center_x_of_viewWithView(QWidget *other, qreal pixel)
{
    return ::util_align_center_x_anchor_to_center_x_of_view(view_.data(), other, pixel);
}

ZoLayoutConstraint *ZoViewRuntime::util_align_center_y_anchor_to_center_y_of_viewWithView(QWidget *other, qreal pixel)
{
    return ::util_align_center_y_anchor_to_center_y_of_view(view_.data(), other, pixel);
}
