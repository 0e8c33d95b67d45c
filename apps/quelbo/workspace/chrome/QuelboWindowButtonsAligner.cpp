/*
 * Makes a widget of no size that lets mouse events through and takes no focus.
 */
#include "QuelboWindowButtonsAligner.h"

QuelboWindowButtonsAligner::QuelboWindowButtonsAligner(qreal barHeight, qreal leading, QWidget *parent)
    : QWidget(parent)
    , barHeight_(barHeight)
    , leading_(leading)
{
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}
