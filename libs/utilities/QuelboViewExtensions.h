#pragma once

#include "libs/utilities/QuelboLayoutConstraint.h"

#include <QList>
#include <QWidget>

// Shorthands on widgets: walking and showing trees, stopping animations, and
// layout rules against the parent or another widget. Every rule is active at
// once and returned so its constant can be changed later. Operations against
// the parent do nothing and return nullptr when the widget has no parent.
// Left and right are absolute edges (no mirroring in right-to-left layouts).
// Bottom and right against the parent, bottom-to-bottom and right-to-left
// subtract `pixel` (a positive value is an inset); the others add it.

// Every descendant, depth first in pre-order, in each widget's child order.
QList<QWidget *> all_sub_views(const QWidget *view);
void hide_view(QWidget *view);
void show_view(QWidget *view);
void hide_view(QWidget *view, bool hidden);
void show_view(QWidget *view, bool shown);
// Stops and removes the animations parented to each widget of the tree.
void removeLayerAnimationsRecursively(QWidget *view);

void util_fill_superview(QWidget *view);
void util_fill_superview_to_edges(QWidget *view);
ZoLayoutConstraint *util_align_center_x_anchor(QWidget *view, qreal pixel = 0);
ZoLayoutConstraint *util_align_center_y_anchor(QWidget *view, qreal pixel = 0);
ZoLayoutConstraint *util_fill_height_anchor(QWidget *view);
ZoLayoutConstraint *util_fill_width_anchor(QWidget *view);
ZoLayoutConstraint *util_align_top_anchor(QWidget *view, qreal pixel = 0);
ZoLayoutConstraint *util_align_left_anchor(QWidget *view, qreal pixel = 0);
ZoLayoutConstraint *util_align_bottom_anchor(QWidget *view, qreal pixel = 0);
ZoLayoutConstraint *util_align_right_anchor(QWidget *view, qreal pixel = 0);
ZoLayoutConstraint *util_height_anchor(QWidget *view, qreal pixel);
ZoLayoutConstraint *util_height_anchor_less_than(QWidget *view, qreal pixel);
ZoLayoutConstraint *util_width_anchor(QWidget *view, qreal pixel);
ZoLayoutConstraint *util_width_anchor_less_than(QWidget *view, qreal pixel);
ZoLayoutConstraint *util_align_top_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel = 0);
ZoLayoutConstraint *util_align_bottom_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel = 0);
ZoLayoutConstraint *util_align_right_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel = 0);
ZoLayoutConstraint *util_align_right_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel = 0);
ZoLayoutConstraint *util_align_left_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel = 0);
ZoLayoutConstraint *util_align_center_x_anchor_to_center_x_of_view(QWidget *view, QWidget *other, qreal pixel = 0);
ZoLayoutConstraint *util_align_center_y_anchor_to_center_y_of_view(QWidget *view, QWidget *other, qreal pixel = 0);
