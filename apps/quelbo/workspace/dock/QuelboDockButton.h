#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"

#include <optional>

// A plain button of the dock's bars: an optional symbol and a title in one
// colour (dimmed while disabled), a soft fill under the pointer.
class QuelboDockButton : public QuelboChromeButton {
    Q_OBJECT
public:
    QuelboDockButton(const QString &title, const std::optional<QString> &symbol, const QColor &colour, const QuelboChromeColors &ink,
                     std::function<void()> action, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    QColor colour() const { return colour_; }
    // What the title is drawn in now.
    QColor shownColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::optional<QString> symbol_;
    QColor colour_;
};
