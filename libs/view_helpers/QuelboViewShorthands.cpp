/*
 * Offers layout shorthands in their own namespace, with optional priorities and identifiers, plus
 * visibility helpers and image tinting. Rules against the parent pass through toSuperview, which
 * logs a warning and returns nullptr when there is none; the others call make directly. Both
 * routes end in make, which creates, labels and activates the constraint. Priority and identifier
 * are stored on the constraint object and read back by the two getters.
 */
#include "QuelboViewShorthands.h"

#include "libs/utilities/QuelboLog.h"
#include "libs/view_helpers/QuelboViewHelpersLogging.h"

#include <QPainter>

namespace QuelboViewShorthands {

namespace {

using A = QuelboLayoutConstraint::Attribute;
// The name of the dynamic property that make writes and constraintPriority reads; both must use
// this constant.
constexpr const char *kPriority = "kelPriority";

QuelboLayoutConstraint *make(QWidget *view, A attribute, QWidget *other, A otherAttribute, qreal constant,
                         std::optional<int> priority = std::nullopt, const std::optional<QString> &identifier = std::nullopt)
{
    // Done for each rule made here, the centre rules included; the centre rules against the parent
    // in QuelboViewExtensions skip it.
    setUsesLayoutConstraints(view, false);
    auto *constraint = new QuelboLayoutConstraint(view, attribute, QuelboLayoutConstraint::Relation::equal, other, otherAttribute, constant);
    // Stored only when given, so constraintPriority can tell a missing priority from an explicit
    // 0.
    if (priority)
        constraint->setProperty(kPriority, *priority);
    if (identifier)
        constraint->setObjectName(*identifier);
    // Activated last, so the rule already carries its priority and identifier when it takes
    // effect.
    constraint->setActive(true);
    return constraint;
}

// The constant is used as it comes: callers flip the sign for bottom and right.
QuelboLayoutConstraint *toSuperview(QWidget *view, A attribute, qreal constant, std::optional<int> priority = std::nullopt,
                                const std::optional<QString> &identifier = std::nullopt)
{
    if (!view->parentWidget()) {
        ALog(quelboViewHelpersLog()).warning(QStringLiteral("missing superview"));
        return nullptr;
    }
    return make(view, attribute, view->parentWidget(), attribute, constant, priority, identifier);
}

} // namespace

QuelboLayoutConstraint *centerXAnchor(QWidget *view) { return toSuperview(view, A::centerX, 0); }
QuelboLayoutConstraint *centerYAnchor(QWidget *view) { return toSuperview(view, A::centerY, 0); }
QuelboLayoutConstraint *fillWidthAnchor(QWidget *view) { return toSuperview(view, A::width, 0); }
QuelboLayoutConstraint *fillHeightAnchor(QWidget *view) { return toSuperview(view, A::height, 0); }
QuelboLayoutConstraint *alignTopAnchor(QWidget *view, qreal pixel) { return toSuperview(view, A::top, pixel); }
QuelboLayoutConstraint *alignLeftAnchor(QWidget *view, qreal pixel) { return toSuperview(view, A::left, pixel); }
// A pixel of 10 becomes a constant of -10, which keeps the bottom edge 10 above the parent's.
QuelboLayoutConstraint *alignBottomAnchor(QWidget *view, qreal pixel) { return toSuperview(view, A::bottom, -pixel); }
QuelboLayoutConstraint *alignRightAnchor(QWidget *view, qreal pixel) { return toSuperview(view, A::right, -pixel); }

// The Adv forms differ from the plain ones only in passing on a priority and an identifier; signs
// and the nullptr result are the same.
QuelboLayoutConstraint *alignTopAnchorAdv(QWidget *view, qreal pixel, std::optional<int> priority,
                                              const std::optional<QString> &identifier)
{
    return toSuperview(view, A::top, pixel, priority, identifier);
}
QuelboLayoutConstraint *alignLeftAnchorAdv(QWidget *view, qreal pixel, std::optional<int> priority,
                                               const std::optional<QString> &identifier)
{
    return toSuperview(view, A::left, pixel, priority, identifier);
}
QuelboLayoutConstraint *alignBottomAnchorAdv(QWidget *view, qreal pixel, std::optional<int> priority,
                                                 const std::optional<QString> &identifier)
{
    return toSuperview(view, A::bottom, -pixel, priority, identifier);
}
QuelboLayoutConstraint *alignRightAnchorAdv(QWidget *view, qreal pixel, std::optional<int> priority,
                                                const std::optional<QString> &identifier)
{
    return toSuperview(view, A::right, -pixel, priority, identifier);
}

void fillParent(QWidget *view)
{
    // Looked up once here, not through toSuperview, so a missing parent logs one warning and not
    // four.
    QWidget *super = view->parentWidget();
    if (!super) {
        ALog(quelboViewHelpersLog()).warning(QStringLiteral("missing superview"));
        return;
    }
    // Equal size and a shared centre together fix all four edges to the parent's.
    make(view, A::width, super, A::width, 0);
    make(view, A::height, super, A::height, 0);
    make(view, A::centerX, super, A::centerX, 0);
    make(view, A::centerY, super, A::centerY, 0);
}

QuelboLayoutConstraint *alignTopAnchorToBottomOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::top, other, A::bottom, pixel);
}
QuelboLayoutConstraint *alignTopAnchorToTopOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::top, other, A::top, pixel);
}
QuelboLayoutConstraint *alignLeftAnchorToRightOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::left, other, A::right, pixel);
}
QuelboLayoutConstraint *alignLeftAnchorToLeftOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::left, other, A::left, pixel);
}
// Leaves a gap above `other`: with its top at 100 and a pixel of 8, the bottom lies at 92.
QuelboLayoutConstraint *alignBottomAnchorToTopOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::bottom, other, A::top, -pixel);
}
QuelboLayoutConstraint *alignBottomAnchorToBottomOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::bottom, other, A::bottom, -pixel);
}
QuelboLayoutConstraint *alignRightAnchorToLeftOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::right, other, A::left, -pixel);
}
// An inset from the edge of `other`: 300 and 8 give 292. The function of the same name in
// QuelboViewExtensions adds the pixel, so the two are not interchangeable.
QuelboLayoutConstraint *alignRightAnchorToRightOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::right, other, A::right, -pixel);
}
QuelboLayoutConstraint *centerXAnchorToCenterXOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::centerX, other, A::centerX, pixel);
}
QuelboLayoutConstraint *centerYAnchorToCenterYOfView(QWidget *view, QWidget *other, qreal pixel)
{
    return make(view, A::centerY, other, A::centerY, pixel);
}

int constraintPriority(const QuelboLayoutConstraint *constraint)
{
    const QVariant value = constraint->property(kPriority);
    // A rule made without a priority reads as 1000.
    return value.isValid() ? value.toInt() : 1000;
}

// Empty when the rule was made without an identifier.
QString constraintIdentifier(const QuelboLayoutConstraint *constraint) { return constraint->objectName(); }

void setWidgetHidden(QWidget *view, bool hidden)
{
    // Skips the call when the widget's own state already matches.
    if (view->isHidden() != hidden)
        view->setHidden(hidden);
}

void setWidgetShown(QWidget *view, bool shown) { setWidgetHidden(view, !shown); }

// Uses only the alpha of `image` as a stencil for `color`; the image's own colours are lost.
QImage tintedImage(const QImage &image, const QColor &color)
{
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    // A new QImage holds uninitialised pixels. Source mode overwrites them, where the default mode
    // would blend a translucent colour with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(tinted.rect(), color);
    // Only the colour remains where the image is opaque.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // Scales the fill by the image's alpha: alpha 0 clears the pixel, 255 keeps the colour, and
    // 128 leaves about half of it.
    painter.drawImage(tinted.rect(), image, image.rect());
    painter.end();
    // Set only after painting, so the rectangles above count in pixels. With a ratio of 2 set
    // earlier, a 64-pixel rectangle would cover 128 pixels.
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    return tinted;
}

} // namespace QuelboViewShorthands
