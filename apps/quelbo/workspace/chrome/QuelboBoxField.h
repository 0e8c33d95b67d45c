#pragma once

#include "QuelboBoxLook.h"

#include <QLineEdit>

// A line edit drawn on a rounded box of its own instead of the style's
// frame, its text `padding` in from the box's sides. The keyboard's ring is
// the application style's, as on every field.
class QuelboBoxField : public QLineEdit {
    Q_OBJECT
public:
    explicit QuelboBoxField(QWidget *parent = nullptr);

    void setLook(const QuelboBoxLook &look);
    const QuelboBoxLook &look() const { return look_; }
    // The room beside the text, left and right.
    void setPadding(int padding);

protected:
    void initStyleOption(QStyleOptionFrame *option) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyMargins();

    QuelboBoxLook look_;
    int padding_ = 0;
};
