/*
 * Paints the look first and lets QLineEdit draw its text on top. The look and the padding both
 * feed the text margins, recomputed when either changes.
 */
#include "QuelboBoxField.h"

#include <QPainter>
#include <QStyleOptionFrame>

QuelboBoxField::QuelboBoxField(QWidget *parent) : QLineEdit(parent) { setFrame(false); }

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
    // Padding 8 with an outline of 1 gives 9 at the sides and 1 above and below.
    const QMargins margins = look_.contentMargins({padding_, 0, padding_, 0});
    setTextMargins(margins);
}

void QuelboBoxField::initStyleOption(QStyleOptionFrame *option) const
{
    QLineEdit::initStyleOption(option);
    // The box is the field's background: the style draws only its text,
    // whatever palette the field has.
    option->palette.setColor(QPalette::Base, Qt::transparent);
}

void QuelboBoxField::paintEvent(QPaintEvent *event)
{
    {
        // The scope ends this painter before QLineEdit opens its own on the same widget.
        QPainter painter(this);
        look_.paint(painter, rect());
    }
    QLineEdit::paintEvent(event);
}
