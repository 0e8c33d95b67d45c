#pragma once

#include "libs/view_helpers/QuelboLayoutConstraint.h"

#include <QColor>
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
QList<QWidget *> allChildWidgets(const QWidget *view);
void hideView(QWidget *view);
void showView(QWidget *view);
void hideView(QWidget *view, bool hidden);
void showView(QWidget *view, bool shown);
// Stops and removes the animations parented to each widget of the tree.
void removeLayerAnimationsRecursively(QWidget *view);

void fillParent(QWidget *view);
void fillParentToEdges(QWidget *view);
QuelboLayoutConstraint *alignCenterXAnchor(QWidget *view, qreal pixel = 0);
QuelboLayoutConstraint *alignCenterYAnchor(QWidget *view, qreal pixel = 0);
QuelboLayoutConstraint *fillHeightAnchor(QWidget *view);
QuelboLayoutConstraint *fillWidthAnchor(QWidget *view);
QuelboLayoutConstraint *alignTopAnchor(QWidget *view, qreal pixel = 0);
QuelboLayoutConstraint *alignLeftAnchor(QWidget *view, qreal pixel = 0);
QuelboLayoutConstraint *alignBottomAnchor(QWidget *view, qreal pixel = 0);
QuelboLayoutConstraint *alignRightAnchor(QWidget *view, qreal pixel = 0);
QuelboLayoutConstraint *heightAnchor(QWidget *view, qreal pixel);
QuelboLayoutConstraint *heightAnchorLessThan(QWidget *view, qreal pixel);
QuelboLayoutConstraint *widthAnchor(QWidget *view, qreal pixel);
QuelboLayoutConstraint *widthAnchorLessThan(QWidget *view, qreal pixel);
QuelboLayoutConstraint *alignTopAnchorToBottomOfView(QWidget *view, QWidget *other, qreal pixel = 0);
QuelboLayoutConstraint *alignBottomAnchorToBottomOfView(QWidget *view, QWidget *other, qreal pixel = 0);
QuelboLayoutConstraint *alignRightAnchorToLeftOfView(QWidget *view, QWidget *other, qreal pixel = 0);
QuelboLayoutConstraint *alignRightAnchorToRightOfView(QWidget *view, QWidget *other, qreal pixel = 0);
QuelboLayoutConstraint *alignLeftAnchorToRightOfView(QWidget *view, QWidget *other, qreal pixel = 0);
QuelboLayoutConstraint *alignCenterXAnchorToCenterXOfView(QWidget *view, QWidget *other, qreal pixel = 0);
QuelboLayoutConstraint *alignCenterYAnchorToCenterYOfView(QWidget *view, QWidget *other, qreal pixel = 0);

// An opaque colour whose red, green and blue are each uniform in [0, 1],
// drawn from the system's cryptographic random source.
QColor randomColor();
