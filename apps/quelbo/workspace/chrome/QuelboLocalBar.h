#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QHBoxLayout;

// A 27-point bar of panel-local commands, left-aligned, with a hairline
// along the bottom.
class QuelboLocalBar : public QWidget {
    Q_OBJECT
public:
    explicit QuelboLocalBar(const QuelboChromeColors &ink, QWidget *parent = nullptr);

    void addWidget(QWidget *control);
    void setColors(const QuelboChromeColors &ink);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboChromeColors ink_;
    QHBoxLayout *row_;
};
