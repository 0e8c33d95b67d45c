/*
 * Holds one widget weakly and offers the layout shorthands on it to callers that know a method
 * only by its name at run time. The meta-object lookup matches on method name and parameter types,
 * so these signatures act as a string interface: a rename or a changed type still compiles, yet
 * calls by the old string no longer find the method.
 */
#pragma once

#include "libs/utilities/QuelboLayoutConstraint.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The view shorthands under names callable by message through
// QMetaObject::invokeMethod: operations without arguments under their own
// name, those with a constant under the name followed by "WithPixel", and the
// widget-relative ones under the name followed by "WithView" (widget, pixel).
class ZoViewRuntime : public QObject {
    Q_OBJECT
public:
    // The widget must outlive any layout call, because the methods pass it on without a null test.
    explicit ZoViewRuntime(QWidget *view, QObject *parent = nullptr);
    QWidget *view() const { return view_; }

    Q_INVOKABLE QList<QWidget *> all_sub_views() const;
    Q_INVOKABLE void util_fill_superview();
    Q_INVOKABLE void util_fill_superview_to_edges();
    Q_INVOKABLE ZoLayoutConstraint *util_fill_height_anchor();
    Q_INVOKABLE ZoLayoutConstraint *util_fill_width_anchor();
    // Unlike in the free function, the constant has no default here, so a call by message must
    // supply it.
    Q_INVOKABLE ZoLayoutConstraint *util_align_center_x_anchorWithPixel(qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_center_y_anchorWithPixel(qreal pixel);
    // util_fill_superview_to_edges calls this and the next three by string, each with a qreal.
    Q_INVOKABLE ZoLayoutConstraint *util_align_top_anchorWithPixel(qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_left_anchorWithPixel(qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_bottom_anchorWithPixel(qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_right_anchorWithPixel(qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_height_anchorWithPixel(qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_height_anchor_less_thanWithPixel(qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_width_anchorWithPixel(qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_width_anchor_less_thanWithPixel(qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_top_anchor_to_bottom_of_viewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_bottom_anchor_to_bottom_of_viewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_right_anchor_to_left_of_viewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_right_anchor_to_right_of_viewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_left_anchor_to_right_of_viewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_center_x_anchor_to_center_x_of_viewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE ZoLayoutConstraint *util_align_center_y_anchor_to_center_y_of_viewWithView(QWidget *other, qreal pixel);

private:
    // Becomes null by itself when the widget is destroyed, so view() can return null.
    QPointer<QWidget> view_;
};
