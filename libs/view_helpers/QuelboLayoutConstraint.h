#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// One geometric rule on a widget, kept true while it is active: an edge,
// centre or size of `firstItem` equals (or, for sizes, stays at most) an edge,
// centre or size of `secondItem` (its parent or another widget) plus
// `constant`, or `constant` alone when there is no second item. The rule is
// re-applied whenever the second item moves or resizes, or the constant
// changes. Positions are in the parent's coordinates; a widget's attributes
// left open by its rules keep their current values.
class QuelboLayoutConstraint : public QObject {
    Q_OBJECT
public:
    enum class Attribute { left, right, top, bottom, centerX, centerY, width, height, notAnAttribute };
    enum class Relation { equal, lessThanOrEqual };

    QuelboLayoutConstraint(QWidget *firstItem, Attribute firstAttribute, Relation relation, QWidget *secondItem,
                       Attribute secondAttribute, qreal constant);
    ~QuelboLayoutConstraint() override;

    QWidget *firstItem() const { return first_; }
    Attribute firstAttribute() const { return firstAttribute_; }
    Relation relation() const { return relation_; }
    QWidget *secondItem() const { return second_; }
    Attribute secondAttribute() const { return secondAttribute_; }

    qreal constant() const { return constant_; }
    void setConstant(qreal constant);
    bool isActive() const { return active_; }
    void setActive(bool active);

    // Lays `view` out by its active rules.
    static void apply(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> first_;
    Attribute firstAttribute_;
    Relation relation_;
    QPointer<QWidget> second_;
    Attribute secondAttribute_;
    qreal constant_;
    bool active_ = false;
};

// Whether the widget's own frame still counts (true until a layout operation
// that takes the widget over turns it off).
bool usesLayoutConstraints(const QWidget *view);
void setUsesLayoutConstraints(QWidget *view, bool translates);
