#pragma once

#include "QuelboBoxLook.h"

#include <QLabel>

// A label drawn on a rounded box: a badge, a note in a corner, a block of
// code. The padding is the room between the outline and the text; beside
// the text there is also half an "x" more each side, as a framed label
// leaves.
class QuelboBoxLabel : public QLabel {
    Q_OBJECT
public:
    explicit QuelboBoxLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setLook(const QuelboBoxLook &look);
    const QuelboBoxLook &look() const { return look_; }
    void setPadding(const QMargins &padding);
    // The text's colour, whatever the window's palette says.
    void setTextColour(const QColor &colour);

    // The room between the box's edge and its text, for a font whose "x"
    // is `xAdvance` wide.
    static QMargins textRoom(const QuelboBoxLook &look, const QMargins &padding, int xAdvance);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyMargins();

    QuelboBoxLook look_;
    QMargins padding_;
};
