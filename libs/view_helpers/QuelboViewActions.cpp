/*
 * Forwards each operation to the free function that does the work, handing it the widget held in
 * view_, so no layout logic lives here. Pixel values pass through unchanged; where a sign has to
 * flip, the free function does it. The widget must still exist when an operation is called,
 * because the rules against the parent read its parent without a null check. A nullptr result
 * comes from the free function, as when the widget has no parent.
 */
#include "QuelboViewActions.h"

#include "libs/view_helpers/QuelboViewExtensions.h"

QuelboViewActions::QuelboViewActions(QWidget *view, QObject *parent) : QObject(parent), view_(view) {}

// The leading :: is needed: inside the class the plain name finds this member, which takes no
// arguments, and not the free function.
QList<QWidget *> QuelboViewActions::allChildWidgets() const { return ::allChildWidgets(view_); }

void QuelboViewActions::fillParent()
{
    ::fillParent(view_.data());
}

// The free function makes a second, temporary QuelboViewActions and invokes the four edge methods
// below by name, so those must keep their names and stay invokable.
void QuelboViewActions::fillParentToEdges()
{
    ::fillParentToEdges(view_.data());
}

QuelboLayoutConstraint *QuelboViewActions::fillHeightAnchor()
{
    return ::fillHeightAnchor(view_.data());
}

QuelboLayoutConstraint *QuelboViewActions::fillWidthAnchor()
{
    return ::fillWidthAnchor(view_.data());
}

// Unlike the edge rules, the two centre rules do not call setUsesLayoutConstraints, so the widget
// keeps the setting it had.
QuelboLayoutConstraint *QuelboViewActions::alignCenterXAnchorWithPixel(qreal pixel)
{
    return ::alignCenterXAnchor(view_.data(), pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignCenterYAnchorWithPixel(qreal pixel)
{
    return ::alignCenterYAnchor(view_.data(), pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignTopAnchorWithPixel(qreal pixel)
{
    return ::alignTopAnchor(view_.data(), pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignLeftAnchorWithPixel(qreal pixel)
{
    return ::alignLeftAnchor(view_.data(), pixel);
}

// A pixel of 8 becomes a constant of -8, an inset from the parent's bottom edge.
QuelboLayoutConstraint *QuelboViewActions::alignBottomAnchorWithPixel(qreal pixel)
{
    return ::alignBottomAnchor(view_.data(), pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignRightAnchorWithPixel(qreal pixel)
{
    return ::alignRightAnchor(view_.data(), pixel);
}

QuelboLayoutConstraint *QuelboViewActions::heightAnchorWithPixel(qreal pixel)
{
    return ::heightAnchor(view_.data(), pixel);
}

QuelboLayoutConstraint *QuelboViewActions::heightAnchorLessThanWithPixel(qreal pixel)
{
    return ::heightAnchorLessThan(view_.data(), pixel);
}

QuelboLayoutConstraint *QuelboViewActions::widthAnchorWithPixel(qreal pixel)
{
    return ::widthAnchor(view_.data(), pixel);
}

QuelboLayoutConstraint *QuelboViewActions::widthAnchorLessThanWithPixel(qreal pixel)
{
    return ::widthAnchorLessThan(view_.data(), pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignTopAnchorToBottomOfViewWithView(QWidget *other, qreal pixel)
{
    return ::alignTopAnchorToBottomOfView(view_.data(), other, pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignBottomAnchorToBottomOfViewWithView(QWidget *other, qreal pixel)
{
    return ::alignBottomAnchorToBottomOfView(view_.data(), other, pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignRightAnchorToLeftOfViewWithView(QWidget *other, qreal pixel)
{
    return ::alignRightAnchorToLeftOfView(view_.data(), other, pixel);
}

// Here pixel is added, while the bottom-to-bottom rule subtracts it: 8 gives a constant of 8 here
// and -8 there.
QuelboLayoutConstraint *QuelboViewActions::alignRightAnchorToRightOfViewWithView(QWidget *other, qreal pixel)
{
    return ::alignRightAnchorToRightOfView(view_.data(), other, pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignLeftAnchorToRightOfViewWithView(QWidget *other, qreal pixel)
{
    return ::alignLeftAnchorToRightOfView(view_.data(), other, pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignCenterXAnchorToCenterXOfViewWithView(QWidget *other, qreal pixel)
{
    return ::alignCenterXAnchorToCenterXOfView(view_.data(), other, pixel);
}

QuelboLayoutConstraint *QuelboViewActions::alignCenterYAnchorToCenterYOfViewWithView(QWidget *other, qreal pixel)
{
    return ::alignCenterYAnchorToCenterYOfView(view_.data(), other, pixel);
}
