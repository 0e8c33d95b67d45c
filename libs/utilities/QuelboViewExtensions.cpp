/*
 * Builds geometry rules for widgets and walks widget trees. The rule functions choose attributes,
 * relation and sign, then meet in activate(), which creates the rule and switches it on; those
 * against the parent pass through toSuperview() first, which gives up when there is no parent. The
 * tree functions recurse from each widget into its direct child widgets.
 */
#include "QuelboViewExtensions.h"

#include "libs/utilities/QuelboViewActions.h"

#include <QAbstractAnimation>

namespace {

using A = ZoLayoutConstraint::Attribute;
using R = ZoLayoutConstraint::Relation;

// `takesOver` says whether the widget's own frame stops counting. No earlier rule is looked up or
// replaced, so calling a shorthand twice leaves two rules on the widget.
ZoLayoutConstraint *activate(QWidget *view, A attribute, R relation, QWidget *other, A otherAttribute, qreal constant,
                             bool takesOver)
{
    if (takesOver)
        zo_setTranslatesAutoresizingMaskIntoConstraints(view, false);
    auto *constraint = new ZoLayoutConstraint(view, attribute, relation, other, otherAttribute, constant);
    constraint->setActive(true);
    return constraint;
}

ZoLayoutConstraint *toSuperview(QWidget *view, A attribute, qreal constant, bool takesOver = true)
{
    QWidget *superview = view->parentWidget();
    // Returning before activate() leaves the widget's autoresizing flag untouched when there is no
    // parent.
    if (!superview)
        return nullptr;
    return activate(view, attribute, R::equal, superview, attribute, constant, takesOver);
}

void collect(const QWidget *view, QList<QWidget *> &out)
{
    const auto children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Appending before descending gives pre-order: a with child b, then c, yields a, b, c.
        out.append(child);
        collect(child, out);
    }
}

} // namespace

QList<QWidget *> all_sub_views(const QWidget *view)
{
    QList<QWidget *> out;
    collect(view, out);
    return out;
}

void hide_view(QWidget *view)
{
    // isHidden() is the widget's own state, not whether it can be seen, so a widget under an
    // invisible parent is still told to hide.
    if (!view->isHidden())
        view->hide();
}

void show_view(QWidget *view)
{
    if (view->isHidden())
        view->show();
}

void hide_view(QWidget *view, bool hidden)
{
    if (view->isHidden() != hidden)
        view->setHidden(hidden);
}

void show_view(QWidget *view, bool shown) { hide_view(view, !shown); }

void removeLayerAnimationsRecursively(QWidget *view)
{
    const auto animations = view->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly);
    for (QAbstractAnimation *animation : animations) {
        animation->stop();
        // Deletion waits for the event loop, so an animation whose own signal led here is not
        // destroyed during that signal.
        animation->deleteLater();
        // Detached at once, so another walk before the deletion does not find it again.
        animation->setParent(nullptr);
    }
    const auto children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        removeLayerAnimationsRecursively(child);
}

void util_fill_superview(QWidget *view)
{
    if (!view->parentWidget())
        return;
    zo_setTranslatesAutoresizingMaskIntoConstraints(view, false);
    toSuperview(view, A::width, 0);
    toSuperview(view, A::height, 0);
    toSuperview(view, A::centerX, 0);
    toSuperview(view, A::centerY, 0);
}

void util_fill_superview_to_edges(QWidget *view)
{
    // Each edge goes through its invokable name, as a call by message would.
    ZoViewRuntime runtime(view);
    for (const char *name : {"util_align_left_anchorWithPixel", "util_align_right_anchorWithPixel",
                             "util_align_top_anchorWithPixel", "util_align_bottom_anchorWithPixel"}) {
        ZoLayoutConstraint *made = nullptr;
        // A direct call finishes while `runtime` still exists and can deliver a return value,
        // which a queued call cannot. The argument is declared qreal to match the method's
        // signature.
        QMetaObject::invokeMethod(&runtime, name, Qt::DirectConnection, Q_RETURN_ARG(ZoLayoutConstraint *, made),
                                  Q_ARG(qreal, 0));
    }
}

ZoLayoutConstraint *util_align_center_x_anchor(QWidget *view, qreal pixel)
{
    // Centring in the parent leaves the autoresizing flag as it was, unlike the edge and size
    // rules.
    return toSuperview(view, A::centerX, pixel, false);
}

ZoLayoutConstraint *util_align_center_y_anchor(QWidget *view, qreal pixel)
{
    return toSuperview(view, A::centerY, pixel, false);
}

ZoLayoutConstraint *util_fill_height_anchor(QWidget *view) { return toSuperview(view, A::height, 0); }
ZoLayoutConstraint *util_fill_width_anchor(QWidget *view) { return toSuperview(view, A::width, 0); }
ZoLayoutConstraint *util_align_top_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::top, pixel); }
ZoLayoutConstraint *util_align_left_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::left, pixel); }
// In a parent 200 high, `pixel` 10 becomes the constant -10 and puts the bottom edge at 190.
ZoLayoutConstraint *util_align_bottom_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::bottom, -pixel); }
ZoLayoutConstraint *util_align_right_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::right, -pixel); }

ZoLayoutConstraint *util_height_anchor(QWidget *view, qreal pixel)
{
    // Without a second item the constant is the whole value, so no parent is needed.
    return activate(view, A::height, R::equal, nullptr, A::notAnAttribute, pixel, true);
}

ZoLayoutConstraint *util_height_anchor_less_than(QWidget *view, qreal pixel)
{
    return activate(view, A::height, R::lessThanOrEqual, nullptr, A::notAnAttribute, pixel, true);
}

ZoLayoutConstraint *util_width_anchor(QWidget *view, qreal pixel)
{
    return activate(view, A::width, R::equal, nullptr, A::notAnAttribute, pixel, true);
}

ZoLayoutConstraint *util_width_anchor_less_than(QWidget *view, qreal pixel)
{
    return activate(view, A::width, R::lessThanOrEqual, nullptr, A::notAnAttribute, pixel, true);
}

ZoLayoutConstraint *util_align_top_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::top, R::equal, other, A::bottom, pixel, true);
}

ZoLayoutConstraint *util_align_bottom_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::bottom, R::equal, other, A::bottom, -pixel, true);
}

ZoLayoutConstraint *util_align_right_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    // With `other` starting at 120, `pixel` 8 gives 120 - 8 = 112, a gap of 8 between the two.
    return activate(view, A::right, R::equal, other, A::left, -pixel, true);
}

ZoLayoutConstraint *util_align_right_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::right, R::equal, other, A::right, pixel, true);
}

ZoLayoutConstraint *util_align_left_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::left, R::equal, other, A::right, pixel, true);
}

ZoLayoutConstraint *util_align_center_x_anchor_to_center_x_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::centerX, R::equal, other, A::centerX, pixel, true);
}

ZoLayoutConstraint *util_align_center_y_anchor_to_center_y_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return activate(view, A::centerY, R::equal, other, A::centerY, pixel, true);
}
