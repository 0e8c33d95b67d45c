#pragma once

#include <QWidget>

// Stands where the window's top bar asks for its window buttons to be lined
// up. On Linux the window keeps the system title bar and its buttons belong
// to the window manager, so this lays out nothing: it only keeps the bar's
// height and leading offset for the views that place it, takes no room and
// draws nothing.
class QuelboWindowButtonsAligner : public QWidget {
    Q_OBJECT
public:
    explicit QuelboWindowButtonsAligner(qreal barHeight = 46, qreal leading = 20, QWidget *parent = nullptr);

    qreal barHeight() const { return barHeight_; }
    qreal leading() const { return leading_; }
    void setBarHeight(qreal barHeight) { barHeight_ = barHeight; }
    void setLeading(qreal leading) { leading_ = leading; }

    // Nothing to place: the window manager owns the buttons.
    void alignWindowButtons() {}

    QSize sizeHint() const override { return {0, 0}; }

private:
    qreal barHeight_;
    qreal leading_;
};
