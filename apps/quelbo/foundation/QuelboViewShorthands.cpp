/*
 * Builds equality layout constraints between a widget and either its parent or another widget, and
 * adds small helpers for visibility and image tinting. The anchor functions differ only in the
 * attributes and the sign of the constant they pass on; the superview variants go through a parent
 * check first, and all of them end in one shared builder that activates the constraint. Priority
 * and identifier travel on the constraint object itself, as a dynamic property and the object
 * name, and are read back from there.
 */
#include "QuelboViewShorthands.h"

#include "libs/utilities/QuelboLog.h"

#include <QPainter>

namespace KelView {

namespace {

using A = ZoLayoutConstraint::Attribute;
// Key of the dynamic property shared by the builder and constraintPriority; both must use the same
// one.
constexpr const char *kPriority = "kelPriority";

// The one place where constraints are created here. Priority and identifier are attached before
// activation, so they are already present when the constraint takes effect.
ZoLayoutConstraint *make(QWidget *view, A attribute, QWidget *other, A otherAttribute, qreal constant,
                         std::optional<int> priority = std::nullopt, const std::optional<QString> &identifier = std::nullopt)
{
    zo_setTranslatesAutoresizingMaskIntoConstraints(view, false);
    auto *constraint = new ZoLayoutConstraint(view, attribute, ZoLayoutConstraint::Relation::equal, other, otherAttribute, constant);
    if (priority)
        constraint->setProperty(kPriority, *priority);
    if (identifier)
        constraint->setObjectName(*identifier);
    constraint->setActive(true);
    return constraint;
}

// Pins an attribute to the same attribute of the parent. Without a parent it returns null before
// the view is touched, so callers must check the result before using it.
ZoLayoutConstraint *toSuperview(QWidget *view, A attribute, qreal constant, std::optional<int> priority = std::nullopt,
                                const std::optional<QString> &identifier = std::nullopt)
{
    if (!view->parentWidget()) {
        ALog().xwarning(QStringLiteral("missing superview"));
        return nullptr;
    }
    return make(view, attribute, view->parentWidget(), attribute, constant, priority, identifier);
}

} // namespace

ZoLayoutConstraint *util_center_x_anchor(QWidget *view) { return toSuperview(view, A::centerX, 0); }
ZoLayoutConstraint *util_center_y_anchor(QWidget *view) { return toSuperview(view, A::centerY, 0); }
ZoLayoutConstraint *util_fill_width_anchor(QWidget *view) { return toSuperview(view, A::width, 0); }
ZoLayoutConstraint *util_fill_height_anchor(QWidget *view) { return toSuperview(view, A::height, 0); }
ZoLayoutConstraint *util_align_top_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::top, pixel); }
ZoLayoutConstraint *util_align_left_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::left, pixel); }
// The constant is negated so that a positive pixel moves the edge inwards: with 10 in a superview
// 300 high, the bottom edge lies at 290. The right edge works the same way.
ZoLayoutConstraint *util_align_bottom_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::bottom, -pixel); }
ZoLayoutConstraint *util_align_right_anchor(QWidget *view, qreal pixel) { return toSuperview(view, A::right, -pixel); }

ZoLayoutConstraint *util_align_top_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority,
                                              const std::optional<QString> &identifier)
{
    return toSuperview(view, A::top, pixel, priority, identifier);
}
ZoLayoutConstraint *util_align_left_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority,
                                               const std::optional<QString> &identifier)
{
    return toSuperview(view, A::left, pixel, priority, identifier);
}
ZoLayoutConstraint *util_align_bottom_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority,
                                                 const std::optional<QString> &identifier)
{
    return toSuperview(view, A::bottom, -pixel, priority, identifier);
}
ZoLayoutConstraint *util_align_right_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority,
                                                const std::optional<QString> &identifier)
{
    return toSuperview(view, A::right, -pixel, priority, identifier);
}

// Equal size and equal centre together cover the parent, and follow it when it is resized. The
// four constraints are not returned, so a caller cannot adjust them through this function.
void util_fill_superview(QWidget *view)
{
    QWidget *super = view->parentWidget();
    if (!super) {
        ALog().xwarning(QStringLiteral("missing superview"));
        return;
    }
    make(view, A::width, super, A::width, 0);
    make(view, A::height, super, A::height, 0);
    make(view, A::centerX, super, A::centerX, 0);
    make(view, A::centerY, super, A::centerY, 0);
}

// The pixel value is a gap below the other view: with its bottom at 100 and a pixel of 8, the top
// lies at 108.
ZoLayoutConstraint *util_align_top_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::top, other, A::bottom, pixel);
}
ZoLayoutConstraint *util_align_top_anchor_to_top_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::top, other, A::top, pixel);
}
ZoLayoutConstraint *util_align_left_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::left, other, A::right, pixel);
}
ZoLayoutConstraint *util_align_left_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::left, other, A::left, pixel);
}
ZoLayoutConstraint *util_align_bottom_anchor_to_top_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    // Negated to leave a gap above the other view: with its top at 100 and a pixel of 8, the
    // bottom lies at 92.
    return make(view, A::bottom, other, A::top, -pixel);
}
ZoLayoutConstraint *util_align_bottom_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::bottom, other, A::bottom, -pixel);
}
ZoLayoutConstraint *util_align_right_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::right, other, A::left, -pixel);
}
ZoLayoutConstraint *util_align_right_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::right, other, A::right, -pixel);
}
ZoLayoutConstraint *util_center_x_anchor_to_center_x_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::centerX, other, A::centerX, pixel);
}
ZoLayoutConstraint *util_center_y_anchor_to_center_y_of_view(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::centerY, other, A::centerY, pixel);
}

int constraintPriority(const ZoLayoutConstraint *constraint)
{
    // An unset dynamic property reads as an invalid QVariant, which tells no priority apart from a
    // priority of 0.
    const QVariant value = constraint->property(kPriority);
    return value.isValid() ? value.toInt() : 1000;
}

QString constraintIdentifier(const ZoLayoutConstraint *constraint) { return constraint->objectName(); }

void hide_nsview(QWidget *view, bool hidden)
{
    // isHidden reports the widget's own state, whereas isVisible would also be false for a shown
    // child of a hidden parent.
    if (view->isHidden() != hidden)
        view->setHidden(hidden);
}

void show_nsview(QWidget *view, bool shown) { hide_nsview(view, !shown); }

QImage xzv_tintWithColor(const QImage &image, const QColor &color)
{
    // The pixels start uninitialised, so the fill below must replace them rather than blend;
    // Source mode does that even for a translucent colour.
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(tinted.rect(), color);
    // Only the colour remains where the image is opaque.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // DestinationIn scales the fill by the image's alpha: an opaque red fill under a pixel of
    // alpha 128 ends as red at about half strength. The explicit rectangles map pixel to pixel,
    // whatever the image's device pixel ratio.
    painter.drawImage(tinted.rect(), image, image.rect());
    painter.end();
    // Set only after painting, because a ratio of 2 on the target would make the painter's
    // coordinates cover twice as many pixels.
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    return tinted;
}

} // namespace KelView
