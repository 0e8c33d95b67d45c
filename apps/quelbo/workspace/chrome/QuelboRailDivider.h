#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

// The short rule between groups of rail buttons: 24 by 1 points with 6
// points of space above and below.
class QuelboRailDivider : public QWidget {
    Q_OBJECT
public:
    explicit QuelboRailDivider(const QuelboChromeColors &ink, QWidget *parent = nullptr);
    void setColors(const QuelboChromeColors &ink);
    QSize sizeHint() const override { return {24, 13}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboChromeColors ink_;
};
