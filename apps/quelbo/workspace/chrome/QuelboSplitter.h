#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

// The 7-point bar between two regions. It edits one length the owner keeps:
// live, in whole points, inside a range while dragging, and restores a reset
// length on a double click. The owner hears each write through
// valueChanged() and the end of a drag or a reset through onCommit.
class QuelboSplitter : public QWidget {
    Q_OBJECT
public:
    enum class Axis { columns, rows };

    struct Range {
        double lower;
        double upper;
    };

    // Raised to the lower bound first, then lowered to the upper bound.
    static double clamp(double value, Range range);
    // Nearest whole point, halves away from zero.
    static double roundedPoint(double value);
    // The value a drag step writes, or nothing when it is within half a point
    // of the current value.
    static std::optional<double> dragStep(double dragOrigin, double translation, Range range, bool inverted, double current);
    // The value a double click writes, or nothing without a reset length.
    static std::optional<double> resetStep(std::optional<double> reset, Range range);

    QuelboSplitter(Axis axis, const QuelboChromeColors &ink, double value, Range range, bool inverted, std::optional<double> reset,
                   std::function<void()> onCommit, QWidget *parent = nullptr);

    Axis axis() const { return axis_; }
    double value() const { return value_; }
    // The owner's length changed elsewhere; not announced back.
    void setValue(double value) { value_ = value; }
    void setRange(Range range) { range_ = range; }
    void setReset(std::optional<double> reset) { reset_ = reset; }
    void setColors(const QuelboChromeColors &ink);
    const QuelboChromeColors &ink() const { return ink_; }
    bool hovering() const { return hovering_; }
    bool dragging() const { return dragOrigin_.has_value(); }

    QSize sizeHint() const override;

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void write(double value);

    Axis axis_;
    QuelboChromeColors ink_;
    double value_;
    Range range_;
    bool inverted_;
    std::optional<double> reset_;
    std::function<void()> onCommit_;
    std::optional<double> dragOrigin_;
    std::optional<QPointF> pressPoint_;
    bool hovering_ = false;
};
