#pragma once

#include "libs/utilities/QuelboLayoutConstraint.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

// The application's view shorthands. They make the same layout rules as the
// utility library's twins (same names there, outside this namespace), but
// log "missing superview" when a view has none.
namespace KelView {

// Relative to the superview: no rule and a warning without one.
ZoLayoutConstraint *util_center_x_anchor(QWidget *view);
ZoLayoutConstraint *util_center_y_anchor(QWidget *view);
ZoLayoutConstraint *util_fill_width_anchor(QWidget *view);
ZoLayoutConstraint *util_fill_height_anchor(QWidget *view);
ZoLayoutConstraint *util_align_top_anchor(QWidget *view, qreal pixel);
ZoLayoutConstraint *util_align_left_anchor(QWidget *view, qreal pixel);
ZoLayoutConstraint *util_align_bottom_anchor(QWidget *view, qreal pixel);
ZoLayoutConstraint *util_align_right_anchor(QWidget *view, qreal pixel);
// As above, with a priority and an identifier set before activation.
ZoLayoutConstraint *util_align_top_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                              const std::optional<QString> &identifier = std::nullopt);
ZoLayoutConstraint *util_align_left_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                               const std::optional<QString> &identifier = std::nullopt);
ZoLayoutConstraint *util_align_bottom_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                                 const std::optional<QString> &identifier = std::nullopt);
ZoLayoutConstraint *util_align_right_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                                const std::optional<QString> &identifier = std::nullopt);
void util_fill_superview(QWidget *view);

// Relative to another view: always made.
ZoLayoutConstraint *util_align_top_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel);
ZoLayoutConstraint *util_align_top_anchor_to_top_of_view(QWidget *view, QWidget *other, qreal pixel);
ZoLayoutConstraint *util_align_left_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel);
ZoLayoutConstraint *util_align_left_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel);
ZoLayoutConstraint *util_align_bottom_anchor_to_top_of_view(QWidget *view, QWidget *other, qreal pixel);
ZoLayoutConstraint *util_align_bottom_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel);
ZoLayoutConstraint *util_align_right_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel);
ZoLayoutConstraint *util_align_right_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel);
ZoLayoutConstraint *util_center_x_anchor_to_center_x_of_view(QWidget *view, QWidget *other, qreal pixel);
ZoLayoutConstraint *util_center_y_anchor_to_center_y_of_view(QWidget *view, QWidget *other, qreal pixel);

// The priority and identifier a rule was given (1000 and empty by default).
int constraintPriority(const ZoLayoutConstraint *constraint);
QString constraintIdentifier(const ZoLayoutConstraint *constraint);

// Changes the hidden state only when it differs.
void hide_nsview(QWidget *view, bool hidden);
void show_nsview(QWidget *view, bool shown);

// The image's silhouette in one colour, keeping its alpha.
QImage xzv_tintWithColor(const QImage &image, const QColor &color);

} // namespace KelView
