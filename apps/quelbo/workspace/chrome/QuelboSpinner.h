#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A small indeterminate progress indicator: an arc turning in a square
// frame, drawn in the theme's secondary text colour unless given one. It
// turns only while it is shown.
class QuelboSpinner : public QWidget {
    Q_OBJECT
public:
    explicit QuelboSpinner(int size, QWidget *parent = nullptr);

    // A fixed colour (the recovery card draws it on its blue button).
    void setColour(const QColor &colour);
    bool isTurning() const { return timer_.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer timer_;
    QColor colour_;
    int angle_ = 0;
};
