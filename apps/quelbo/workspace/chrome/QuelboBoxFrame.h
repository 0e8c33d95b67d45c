#pragma once

#include "QuelboBoxLook.h"

#include <QWidget>

// A rounded box that holds other widgets: a card, a bubble, the frame of a
// list. Its layout sits inside the outline.
class QuelboBoxFrame : public QWidget {
    Q_OBJECT
public:
    explicit QuelboBoxFrame(QWidget *parent = nullptr);

    void setLook(const QuelboBoxLook &look);
    const QuelboBoxLook &look() const { return look_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboBoxLook look_;
};
