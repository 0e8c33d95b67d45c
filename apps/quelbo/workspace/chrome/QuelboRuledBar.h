#pragma once

#include <QColor>
#include <QWidget>

// A bar with a one-point rule along its bottom edge, in the colour its
// owner gives it: the foot of a panel's or a view's header.
class QuelboRuledBar : public QWidget {
    Q_OBJECT
public:
    explicit QuelboRuledBar(QWidget *parent = nullptr);

    QColor ruleColour() const { return rule_; }
    void setRuleColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor rule_;
};
