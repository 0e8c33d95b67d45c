/*
 * Remembers which widget has the keyboard when a dialog window is shown and hands it back once
 * that dialog is hidden. Show and hide events of the whole application pass through one filter,
 * which keeps a list of open dialogs and lets each event continue.
 */
#include "QuelboDialogFocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

QuelboDialogFocusReturn::QuelboDialogFocusReturn(QApplication &application) : QObject(&application)
{
    application.installEventFilter(this);
}

bool QuelboDialogFocusReturn::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow() || !qobject_cast<QDialog *>(widget))
        return false;
    QPointer<QWidget> target;
    for (const Opened &o : std::as_const(opened_))
        if (o.dialog == widget)
            target = o.returnTo;
    // Runs after the target was copied out, as it removes that very entry. It also clears entries
    // of destroyed dialogs, and a dialog shown again starts afresh.
    opened_.removeIf([widget](const Opened &o) { return !o.dialog || o.dialog == widget; });
    if (type == QEvent::Show) {
        QWidget *focused = QApplication::focusWidget();
        if (focused && focused->window() != widget)
            opened_.append(Opened{widget, focused});
        return false;
    }
    // After the dialog has gone, and only when nothing else has taken the
    // keyboard meanwhile (another dialog, a window the user chose).
    QTimer::singleShot(0, this, [target] {
        // The target may have been deleted or hidden since the dialog closed.
        if (!target || !target->isVisible() || QApplication::activeModalWidget())
            return;
        QWidget *active = QApplication::activeWindow();
        if (active && active != target->window())
            return;
        if (!active)
            target->window()->activateWindow();
        if (QApplication::focusWidget() != target)
            target->setFocus(Qt::ActiveWindowFocusReason);
    });
    return false;
}
