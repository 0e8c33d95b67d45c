/*
 * Stops the carets' blinking after a stretch without input by switching the application's cursor
 * flash time to zero and back. One single-shot timer decides when: each watched input event
 * restarts it, and the first such event also changes its interval from the before-use to the
 * after-use length. The saved desktop rate means something only while the resting flag is set.
 */
#include "QuelboCaretRest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

QuelboCaretRest::QuelboCaretRest(QGuiApplication &application, std::chrono::milliseconds beforeUse,
                                 std::chrono::milliseconds afterUse)
    : afterUse_(afterUse)
{
    idle_.setSingleShot(true);
    idle_.setInterval(beforeUse);
    connect(&idle_, &QTimer::timeout, this, &QuelboCaretRest::rest);
    idle_.start();
    application.installEventFilter(this);
}

QuelboCaretRest::~QuelboCaretRest()
{
    if (resting_)
        QGuiApplication::styleHints()->setCursorFlashTime(desktopRate_);
}

void QuelboCaretRest::rest()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    if (resting_ || hints->cursorFlashTime() == 0)
        return; // the desktop's carets do not blink anyway
    // Read before the zero is written below; afterwards the style hints would report 0 as the
    // rate.
    desktopRate_ = hints->cursorFlashTime();
    resting_ = true;
    hints->setCursorFlashTime(0);
}

bool QuelboCaretRest::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (!used_) {
            used_ = true;
            idle_.setInterval(afterUse_);
        }
        idle_.start();
        if (resting_) {
            resting_ = false;
            QGuiApplication::styleHints()->setCursorFlashTime(desktopRate_);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
