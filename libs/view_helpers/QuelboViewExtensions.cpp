/*
 * Turns short calls on a widget into active layout constraints, and adds helpers for visibility,
 * animations, tree walks and colours. Rules against the parent go through toSuperview, which gives
 * up when there is no parent; rules against another widget or a plain constant go straight to
 * activate. The widget itself is not checked for null. fillParentToEdges takes a detour through
 * QuelboViewActions, whose methods call back into the functions here.
 */
#include "QuelboViewExtensions.h"

#include "libs/view_helpers/QuelboViewActions.h"

#include <QAbstractAnimation>
#include <QRandomGenerator>

namespace {

using A = QuelboLayoutConstraint::Attribute;
using R = QuelboLayoutConstraint::Relation;

// `takesOver` decides whether setUsesLayoutConstraints(view, false) is called before the
// constraint exists; only the two centre rules against the parent pass false.
QuelboLayoutConstraint *activate(QWidget *view, A attribute, R relation, QWidget *other, A otherAttribute, qreal constant,
                             bool takesOver)
{
    if (takesOver)
        setUsesLayoutConstraints(view, false);
    auto *constraint = new QuelboLayoutConstraint(view, attribute, relation, other, otherAttribute, constant);
    constraint->setActive(true);
    return constraint;
}

// Ties the same attribute on both sides, so a constant of 0 makes the widget match its parent in
// that attribute.
QuelboLayoutConstraint *toSuperview(QWidget *view, A attribute, qreal constant, bool takesOver = true)
{
    QWidget *superview = view->parentWidget();
    if (!superview)
        return nullptr;
    return activate(view, attribute, R::equal, superview, attribute, constant, takesOver);
}

void collect(const QWidget *view, QList<QWidget *> &out)
{
    const auto children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Appending before descending gives the pre-order: a panel holding a label, followed by a
        // button, comes out as panel, label, button.
        out.append(child);
        collect(child, out);
    }
}

} // namespace

QList<QWidget *> allChildWidgets(const QWidget *view)
{
    QList<QWidget *> out;
    collect(view, out);
    return out;
}

void hideView(QWidget *view)
{
    // isHidden() tells the widget's own state, not whether it can be seen, so a child inside a
    // hidden parent can still be marked hidden.
    if (!view->isHidden())
        view->hide();
}

void showView(QWidget *view)
{
    if (view->isHidden())
        view->show();
}

void hideView(QWidget *view, bool hidden)
{
    if (view->isHidden() != hidden)
        view->setHidden(hidden);
}

void showView(QWidget *view, bool shown) { hideView(view, !shown); }

void removeLayerAnimationsRecursively(QWidget *view)
{
    const auto animations = view->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly);
    for (QAbstractAnimation *animation : animations) {
        // The object is deleted later because this may run from one of its own signals. Taking it
        // off the widget at once keeps a second call from finding it again.
        animation->stop();
        animation->deleteLater();
        animation->setParent(nullptr);
    }
    const auto children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        removeLayerAnimationsRecursively(child);
}

void fillParent(QWidget *view)
{
    if (!view->parentWidget())
        return;
    // Comes after the parent check, so a widget without a parent keeps its setting.
    setUsesLayoutConstraints(view, false);
    toSuperview(view, A::width, 0);
    toSuperview(view, A::height, 0);
    toSuperview(view, A::centerX, 0);
    toSuperview(view, A::centerY, 0);
}

void fillParentToEdges(QWidget *view)
{
    // Each edge goes through its invokable name, as a call by message would.
    QuelboViewActions runtime(view);
    // The names are looked up at run time: renaming one of these methods still compiles, but its
    // edge would get no rule.
    for (const char *name : {"alignLeftAnchorWithPixel", "alignRightAnchorWithPixel",
                             "alignTopAnchorWithPixel", "alignBottomAnchorWithPixel"}) {
        QuelboLayoutConstraint *made = nullptr;
        // The direct connection makes the call finish before `runtime` goes out of scope, and a
        // queued call could not return a value. The constraint is not needed here, as it is
        // already active.
        QMetaObject::invokeMethod(&runtime, name, Qt::DirectConnection, Q_RETURN_ARG(QuelboLayoutConstraint *, made),
                                  Q_ARG(qreal, 0));
    }
}

QuelboLayoutConstraint *alignCenterXAnchor(QWidget *view, qreal pixel)
{
    return toSuperview(view, A::centerX, pixel, false);
}

QuelboLayoutConstraint *alignCenterYAnchor(QWidget *view, qreal pixel)
{
    return toSuperview(view, A::centerY, pixel, false);
}

QuelboLayoutConstraint *fillHeightAnchor(QWidget *view) { return toSuperview(view, A::height, 0); }
QuelboLayoutConstraint *fillWidthAnchor(QWidget *view) { return toSuperview(view, A::width, 0); }
QuelboLayoutConstraint *alignTopAnchor(QWidget *view, qreal pixel) { return toSuperview(view, A::top, pixel); }
QuelboLayoutConstraint *alignLeftAnchor(QWidget *view, qreal pixel) { return toSuperview(view, A::left, pixel); }
// Negated so that a positive pixel moves inwards: with the parent's bottom at 300 and a pixel of
// 12, the edge lies at 288.
QuelboLayoutConstraint *alignBottomAnchor(QWidget *view, qreal pixel) { return toSuperview(view, A::bottom, -pixel); }
QuelboLayoutConstraint *alignRightAnchor(QWidget *view, qreal pixel) { return toSuperview(view, A::right, -pixel); }

// With no other widget and notAnAttribute, the constant is the height itself.
QuelboLayoutConstraint *heightAnchor(QWidget *view, qreal pixel)
{
    return activate(view, A::height, R::equal, nullptr, A::notAnAttribute, pixel, true);
}

// An upper bound only: the height may be anything up to `pixel`.
QuelboLayoutConstraint *heightAnchorLessThan(QWidget *view, qreal pixel)
{
    return activate(view, A::height, R::lessThanOrEqual, nullptr, A::notAnAttribute, pixel, true);
}

QuelboLayoutConstraint *widthAnchor(QWidget *view, qreal pixel)
{
    return activate(view, A::width, R::equal, nullptr, A::notAnAttribute, pixel, true);
}

QuelboLayoutConstraint *widthAnchorLessThan(QWidget *view, qreal pixel)
{
    return activate(view, A::width, R::lessThanOrEqual, nullptr, A::notAnAttribute, pixel, true);
}

// Leaves a gap below `other`: with its bottom at 100 and a pixel of 8, the top lies at 108.
QuelboLayoutConstraint *alignTopAnchorToBottomOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::top, R::equal, other, A::bottom, pixel, true);
}

QuelboLayoutConstraint *alignBottomAnchorToBottomOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::bottom, R::equal, other, A::bottom, -pixel, true);
}

QuelboLayoutConstraint *alignRightAnchorToLeftOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::right, R::equal, other, A::left, -pixel, true);
}

// The pixel is added, so a positive value goes past the edge: 300 and 8 give 308. The function of
// the same name in QuelboViewShorthands subtracts it.
QuelboLayoutConstraint *alignRightAnchorToRightOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::right, R::equal, other, A::right, pixel, true);
}

QuelboLayoutConstraint *alignLeftAnchorToRightOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::left, R::equal, other, A::right, pixel, true);
}

QuelboLayoutConstraint *alignCenterXAnchorToCenterXOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::centerX, R::equal, other, A::centerX, pixel, true);
}

QuelboLayoutConstraint *alignCenterYAnchorToCenterYOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::centerY, R::equal, other, A::centerY, pixel, true);
}

QColor randomColor()
{
    // A double holds each whole number up to 2^53 exactly, so no step is lost in the division.
    constexpr quint64 kSteps = quint64(1) << 53;
    const auto component = [] {
        // bounded() excludes its limit, so ask for one more to reach 2^53 itself.
        return double(QRandomGenerator::system()->bounded(kSteps + 1)) / double(kSteps);
    };
    // Separate variables fix the order of the draws, which is unspecified among function
    // arguments.
    const double red = component();
    const double green = component();
    const double blue = component();
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}
