#pragma once

#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"

#include <QColor>
#include <QWidget>

class QHBoxLayout;

// A row of the dock's surfaces with a fixed height, inner insets and a
// 1-point rule along its top or bottom edge, optionally on a fill.
class QuelboDockBar : public QWidget {
    Q_OBJECT
public:
    enum class Rule { top, bottom };
    QuelboDockBar(int height, int inset, int spacing, Rule rule, QWidget *parent = nullptr);

    QHBoxLayout *row() const { return row_; }
    void setColours(const QColor &rule, const QColor &fill = Qt::transparent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *row_;
    Rule rule_;
    QColor ruleColour_;
    QColor fill_ = Qt::transparent;
};
