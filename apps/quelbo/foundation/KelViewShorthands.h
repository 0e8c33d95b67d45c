#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

enum class KelLayoutAttribute { left, right, top, bottom, width, height, centerX, centerY };

// One equality between an edge, centre or size of a view and that of another
// view (or its superview), plus a constant. Active constraints place their
// view whenever its superview or a referenced sibling changes.
class KelLayoutConstraint : public QObject {
    Q_OBJECT
public:
    KelLayoutConstraint(QWidget *item, KelLayoutAttribute attribute, QWidget *other, KelLayoutAttribute otherAttribute,
                        qreal constant);

    QWidget *item() const { return item_; }
    QWidget *other() const { return other_; }
    KelLayoutAttribute attribute() const { return attribute_; }
    KelLayoutAttribute otherAttribute() const { return otherAttribute_; }
    qreal constant() const { return constant_; }
    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    QString identifier() const { return identifier_; }
    void setIdentifier(const QString &identifier) { identifier_ = identifier; }
    bool isActive() const { return active_; }
    void setActive(bool active);

private:
    QPointer<QWidget> item_;
    QPointer<QWidget> other_;
    KelLayoutAttribute attribute_;
    KelLayoutAttribute otherAttribute_;
    qreal constant_ = 0;
    int priority_ = 1000;
    QString identifier_;
    bool active_ = false;
};

// Places every constrained child of a container; runs on its own when the
// container or a referenced view moves or resizes.
namespace KelConstraintLayout {
void layoutChildren(QWidget *container);
}

// Shorthands relative to the superview: nothing and a "missing superview"
// warning when the view has none.
KelLayoutConstraint *util_center_x_anchor(QWidget *view);
KelLayoutConstraint *util_center_y_anchor(QWidget *view);
KelLayoutConstraint *util_fill_width_anchor(QWidget *view);
KelLayoutConstraint *util_fill_height_anchor(QWidget *view);
KelLayoutConstraint *util_align_top_anchor(QWidget *view, qreal pixel);
KelLayoutConstraint *util_align_left_anchor(QWidget *view, qreal pixel);
KelLayoutConstraint *util_align_bottom_anchor(QWidget *view, qreal pixel);
KelLayoutConstraint *util_align_right_anchor(QWidget *view, qreal pixel);
KelLayoutConstraint *util_align_top_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                               const std::optional<QString> &identifier = std::nullopt);
KelLayoutConstraint *util_align_left_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                                const std::optional<QString> &identifier = std::nullopt);
KelLayoutConstraint *util_align_bottom_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                                  const std::optional<QString> &identifier = std::nullopt);
KelLayoutConstraint *util_align_right_anchor_adv(QWidget *view, qreal pixel, std::optional<int> priority = std::nullopt,
                                                 const std::optional<QString> &identifier = std::nullopt);
void util_fill_superview(QWidget *view);

// Shorthands relative to another view; always made.
KelLayoutConstraint *util_align_top_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel);
KelLayoutConstraint *util_align_top_anchor_to_top_of_view(QWidget *view, QWidget *other, qreal pixel);
KelLayoutConstraint *util_align_left_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel);
KelLayoutConstraint *util_align_left_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel);
KelLayoutConstraint *util_align_bottom_anchor_to_top_of_view(QWidget *view, QWidget *other, qreal pixel);
KelLayoutConstraint *util_align_bottom_anchor_to_bottom_of_view(QWidget *view, QWidget *other, qreal pixel);
KelLayoutConstraint *util_align_right_anchor_to_left_of_view(QWidget *view, QWidget *other, qreal pixel);
KelLayoutConstraint *util_align_right_anchor_to_right_of_view(QWidget *view, QWidget *other, qreal pixel);
KelLayoutConstraint *util_center_x_anchor_to_center_x_of_view(QWidget *view, QWidget *other, qreal pixel);
KelLayoutConstraint *util_center_y_anchor_to_center_y_of_view(QWidget *view, QWidget *other, qreal pixel);

// Changes the hidden state only when it differs.
void hide_nsview(QWidget *view, bool hidden);
void show_nsview(QWidget *view, bool shown);

// The image's silhouette in one colour, keeping its alpha.
QImage xzv_tintWithColor(const QImage &image, const QColor &color);
