/*
 * Puts a QObject in front of one widget so that layout operations, which are free functions, can
 * be reached through Qt's meta-object system. The object only watches the widget and keeps no
 * record of the rules it makes; they are handed back to the caller. fillParentToEdges in the view
 * extensions relies on the edge methods declared here by their exact names.
 */
#pragma once

#include "libs/view_helpers/QuelboLayoutConstraint.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The view shorthands under names callable by message through
// QMetaObject::invokeMethod: operations without arguments under their own
// name, those with a constant under the name followed by "WithPixel", and the
// widget-relative ones under the name followed by "WithView" (widget, pixel).
class QuelboViewActions : public QObject {
    Q_OBJECT
public:
    // `parent` owns this object, not the widget; a short-lived instance on the stack works too.
    explicit QuelboViewActions(QWidget *view, QObject *parent = nullptr);
    // Becomes null once the widget is destroyed.
    QWidget *view() const { return view_; }

    Q_INVOKABLE QList<QWidget *> allChildWidgets() const;
    Q_INVOKABLE void fillParent();
    Q_INVOKABLE void fillParentToEdges();
    Q_INVOKABLE QuelboLayoutConstraint *fillHeightAnchor();
    Q_INVOKABLE QuelboLayoutConstraint *fillWidthAnchor();
    // invokeMethod converts no arguments, so a call by name has to pass a qreal; an int does not
    // match. The return type given must match as well.
    Q_INVOKABLE QuelboLayoutConstraint *alignCenterXAnchorWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignCenterYAnchorWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignTopAnchorWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignLeftAnchorWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignBottomAnchorWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignRightAnchorWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *heightAnchorWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *heightAnchorLessThanWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *widthAnchorWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *widthAnchorLessThanWithPixel(qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignTopAnchorToBottomOfViewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignBottomAnchorToBottomOfViewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignRightAnchorToLeftOfViewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignRightAnchorToRightOfViewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignLeftAnchorToRightOfViewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignCenterXAnchorToCenterXOfViewWithView(QWidget *other, qreal pixel);
    Q_INVOKABLE QuelboLayoutConstraint *alignCenterYAnchorToCenterYOfViewWithView(QWidget *other, qreal pixel);

private:
    // A guarded pointer: it neither keeps the widget alive nor deletes it.
    QPointer<QWidget> view_;
};
