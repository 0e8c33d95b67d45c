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
class QuelboViewBase : public QObject {
    Q_OBJECT
public:
    explicit QuelboViewBase(QWidget *view, QObject *parent = nullptr);
    ~QuelboViewBase() override;

    QWidget *view() const { return view_; }
    QuelboViewBase *parentController() const { return qobject_cast<QuelboViewBase *>(parent()); }
    QList<QuelboViewBase *> childControllers() const;

    // Adopts `child`, gives its widget `frame` when one is given, and puts
    // that widget on top of this controller's widget.
    void add_child(QuelboViewBase *child, const std::optional<QRect> &frame = std::nullopt);
    // Takes this controller's widget out of its parent widget, then leaves
    // its parent controller.
    void removeChild();
    // The widget's effective appearance, twice.
    std::pair<QPalette, QPalette> sizeClass() const;

private:
    QPointer<QWidget> view_;
};
