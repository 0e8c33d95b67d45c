#pragma once

#include <QColor>
#include <QWidget>

// A filled 6-point circle in one colour: a state at a glance beside the
// line that names it.
class QuelboStatusDot : public QWidget {
    Q_OBJECT
public:
    explicit QuelboStatusDot(QWidget *parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor colour_;
};
