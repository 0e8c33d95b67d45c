#include "QuelboBoxField.h"

#include <QPainter>

QuelboBoxField::QuelboBoxField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    // The box is the field's background: the line edit draws only its text.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}

void QuelboBoxField::setLook(const QuelboBoxLook &look)
{
    look_ = look;
    applyMargins();
    update();
}

void QuelboBoxField::setPadding(int padding)
{
    padding_ = padding;
    applyMargins();
}

void QuelboBoxField::applyMargins()
{
    const QMargins margins = look_.contentMargins({padding_, 0, padding_, 0});
    setTextMargins(margins);
}

void QuelboBoxField::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        look_.paint(painter, rect());
    }
    QLineEdit::paintEvent(event);
}
