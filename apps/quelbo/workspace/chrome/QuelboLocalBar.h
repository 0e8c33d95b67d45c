#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QHBoxLayout;
class QuelboFlowLayout;

// A 27-point bar of panel-local commands, left-aligned, with a hairline
// along the bottom. A bar of commands alone (`Rows::wrap`) puts the ones
// that do not fit on a further row of 27 points, so none is cut; a bar with
// a field that takes the spare width stays one row.
class QuelboLocalBar : public QWidget {
    Q_OBJECT
public:
    enum class Rows { one, wrap };
    explicit QuelboLocalBar(const QuelboChromeColors &ink, QWidget *parent = nullptr, Rows rows = Rows::one);

    void addWidget(QWidget *control);
    void setColors(const QuelboChromeColors &ink);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboChromeColors ink_;
    QHBoxLayout *row_ = nullptr;
    QuelboFlowLayout *rows_ = nullptr;
};
