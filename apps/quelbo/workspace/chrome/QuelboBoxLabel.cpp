/*
 * Draws a look behind a QLabel. The contents margins come from the look, the padding and the font,
 * so a change to any of the three recomputes them.
 */
#include "QuelboBoxLabel.h"

#include "QuelboChromePainting.h"

#include <QEvent>
#include <QPainter>

QuelboBoxLabel::QuelboBoxLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

QMargins QuelboBoxLabel::textRoom(const QuelboBoxLook &look, const QMargins &padding, int xAdvance)
{
    const QMargins room = look.contentMargins(padding);
    // With neither outline nor padding the text stays flush, without the half "x" either.
    if (room.isNull())
        return room;
    // The right side takes the remainder, so an odd advance loses no pixel: 7 gives 3 left and 4
    // right.
    return room + QMargins(xAdvance / 2, 0, xAdvance - xAdvance / 2, 0);
}

void QuelboBoxLabel::setLook(const QuelboBoxLook &look)
{
    look_ = look;
    applyMargins();
    update();
}

void QuelboBoxLabel::setPadding(const QMargins &padding)
{
    padding_ = padding;
    applyMargins();
}

void QuelboBoxLabel::applyMargins() { setContentsMargins(textRoom(look_, padding_, fontMetrics().horizontalAdvance(u'x'))); }

void QuelboBoxLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyMargins();
}

void QuelboBoxLabel::setTextColour(const QColor &colour) { QuelboChromePainting::setLabelColour(this, colour); }

void QuelboBoxLabel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        look_.paint(painter, rect());
    }
    QLabel::paintEvent(event);
}
