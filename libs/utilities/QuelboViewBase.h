#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <utility>

// A controller that owns one widget and may hold child controllers whose
// widgets it shows inside its own.
class ZoViewController : public QObject {
    Q_OBJECT
public:
    explicit ZoViewController(QWidget *view, QObject *parent = nullptr);
    ~ZoViewController() override;

    QWidget *view() const { return view_; }
    ZoViewController *parentController() const { return qobject_cast<ZoViewController *>(parent()); }
    QList<ZoViewController *> childControllers() const;

    // Adopts `child`, gives its widget `frame` when one is given, and puts
    // that widget on top of this controller's widget.
    void add_child(ZoViewController *child, const std::optional<QRect> &frame = std::nullopt);
    // Takes this controller's widget out of its parent widget, then leaves
    // its parent controller.
    void remove_child();
    // The widget's effective appearance, twice.
    std::pair<QPalette, QPalette> sizeClass() const;

private:
    QPointer<QWidget> view_;
};
