#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The running indicator: a 6-point dot that fades between full and quarter
// opacity, 0.7 seconds each way, for as long as it is on screen.
class QuelboRunningIndicator : public QWidget {
    Q_OBJECT
public:
    explicit QuelboRunningIndicator(const QColor &colour, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    bool faded() const { return faded_; }
    qreal opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor colour_;
    bool faded_ = false;
    qreal opacity_ = 1.0;
    QVariantAnimation *animation_;
};
