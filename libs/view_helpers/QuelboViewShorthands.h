#pragma once

#include "libs/view_helpers/QuelboLayoutConstraint.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

// The application's view shorthands. They make the same layout rules as the
// utility library's twins (same names there, outside this namespace), but
// log "missing superview" when a view has none.
namespace QuelboViewShorthands {

// Relative to the superview: no rule and a warning without one.
QuelboLayoutConstraint *centerXAnchor(QWidget *view);
QuelboLayoutConstraint *centerYAnchor(QWidget *view);
QuelboLayoutConstraint *fillWidthAnchor(QWidget *view);
QuelboLayoutConstraint *fillHeightAnchor(QWidget *view);
QuelboLayoutConstraint *alignTopAnchor(QWidget *view, qreal pixel);
QuelboLayoutConstraint *alignLeftAnchor(QWidget *view, qreal pixel);
QuelboLayoutConstraint *alignBottomAnchor(QWidget *view, qreal pixel);
QuelboLayoutConstraint *alignRightAnchor(QWidget *view, qreal pixel);
// As above, with a priority and an identifier set before activation.
QuelboLayoutConstraint *alignTopAnchorAdv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                              const std::optional<QString> &identifier = std::nullopt);
QuelboLayoutConstraint *alignLeftAnchorAdv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                               const std::optional<QString> &identifier = std::nullopt);
QuelboLayoutConstraint *alignBottomAnchorAdv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                                 const std::optional<QString> &identifier = std::nullopt);
QuelboLayoutConstraint *alignRightAnchorAdv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                                const std::optional<QString> &identifier = std::nullopt);
void fillParent(QWidget *view);

// Relative to another view: always made.
QuelboLayoutConstraint *alignTopAnchorToBottomOfView(QWidget *view, QWidget *other, qreal pixel);
QuelboLayoutConstraint *alignTopAnchorToTopOfView(QWidget *view, QWidget *other, qreal pixel);
QuelboLayoutConstraint *alignLeftAnchorToRightOfView(QWidget *view, QWidget *other, qreal pixel);
QuelboLayoutConstraint *alignLeftAnchorToLeftOfView(QWidget *view, QWidget *other, qreal pixel);
QuelboLayoutConstraint *alignBottomAnchorToTopOfView(QWidget *view, QWidget *other, qreal pixel);
QuelboLayoutConstraint *alignBottomAnchorToBottomOfView(QWidget *view, QWidget *other, qreal pixel);
QuelboLayoutConstraint *alignRightAnchorToLeftOfView(QWidget *view, QWidget *other, qreal pixel);
QuelboLayoutConstraint *alignRightAnchorToRightOfView(QWidget *view, QWidget *other, qreal pixel);
QuelboLayoutConstraint *centerXAnchorToCenterXOfView(QWidget *view, QWidget *other, qreal pixel);
QuelboLayoutConstraint *centerYAnchorToCenterYOfView(QWidget *view, QWidget *other, qreal pixel);

// The priority and identifier a rule was given (1000 and empty by default).
int constraintPriority(const QuelboLayoutConstraint *constraint);
QString constraintIdentifier(const QuelboLayoutConstraint *constraint);

// Changes the hidden state only when it differs.
void setWidgetHidden(QWidget *view, bool hidden);
void setWidgetShown(QWidget *view, bool shown);

// The image's silhouette in one colour, keeping its alpha.
QImage tintedImage(const QImage &image, const QColor &color);

} // namespace QuelboViewShorthands
