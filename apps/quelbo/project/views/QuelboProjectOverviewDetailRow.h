#pragma once

#include "QuelboProjectOverviewContent.h"

#include <QWidget>

class QLabel;

// One label and value of an overview section at 12 points: the label in
// the secondary colour in a fixed column, the value in its colour on at most
// two lines, cut in the middle, with its help (or itself) as tooltip.
class QuelboProjectOverviewDetailRow : public QWidget {
    Q_OBJECT
public:
    // Wide enough for the longest fixed label ("Environment packages") in
    // the system font; a longer label (a variable's name) is shortened at
    // its end and shown whole in its tooltip.
    static constexpr int titleWidth = 145;

    explicit QuelboProjectOverviewDetailRow(QWidget *parent = nullptr);

    void setRow(const QuelboProjectOverviewRow &row);
    const QuelboProjectOverviewRow &row() const { return row_; }

    QLabel *titleLabel() const { return title_; }
    QLabel *valueLabel() const { return value_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    void applyColours();

    QLabel *title_;
    QLabel *value_;
    QuelboProjectOverviewRow row_;
};
