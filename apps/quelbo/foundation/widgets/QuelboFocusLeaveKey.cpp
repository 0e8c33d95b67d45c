/*
 * Moves the focus out of widgets that use Tab themselves when Tab is pressed with Ctrl. The
 * application-wide filter first claims the key at the shortcut stage, then acts on the key press
 * that follows. One helper decides whether the focused widget qualifies and another walks the
 * window's focus chain for the place to go.
 */
#include "QuelboFocusLeaveKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

QuelboFocusLeaveKey::QuelboFocusLeaveKey(QApplication &application) : QObject(&application)
{
    application.installEventFilter(this);
}

bool QuelboFocusLeaveKey::keepsTab(const QWidget *widget)
{
    // Line edits accept input methods too, so they must be ruled out before the attribute test at
    // the end.
    if (!widget || qobject_cast<const QLineEdit *>(widget))
        return false;
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return !text->tabChangesFocus() && !text->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->tabChangesFocus() && !text->isReadOnly();
    return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

QWidget *QuelboFocusLeaveKey::neighbour(QWidget *from, bool next)
{
    if (!from)
        return nullptr;
    // A widget whose keyboard is a part's of its own (the web engine's view
    // inside the editor) leaves from the outermost widget that has it as its
    // focus proxy.
    QWidget *outer = from;
    for (QWidget *up = from->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        QWidget *proxy = up->focusProxy();
        // Proxies can be chained; the last one is the widget that really gets the focus.
        while (proxy && proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (proxy == from)
            outer = up;
    }
    // The focus chain is a ring, so coming back to the starting widget means no stop was found.
    for (QWidget *stop = next ? outer->nextInFocusChain() : outer->previousInFocusChain(); stop && stop != outer;
         stop = next ? stop->nextInFocusChain() : stop->previousInFocusChain()) {
        // A stop with a focus proxy is passed over, since setFocus on it would land on the proxy
        // instead.
        if (stop->window() != from->window() || outer->isAncestorOf(stop) || stop == from || stop->focusProxy())
            continue;
        if (stop->isVisible() && stop->isEnabled() && (stop->focusPolicy() & Qt::TabFocus))
            return stop;
    }
    return nullptr;
}

bool QuelboFocusLeaveKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    // Shift is masked out because it only chooses the direction.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    QWidget *focused = QApplication::focusWidget();
    if (!tab || modifiers != Qt::ControlModifier || watched != focused || !keepsTab(focused))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The widget's own key, not a shortcut of the window's.
        event->accept();
        return true;
    }
    // Either a Backtab key or Tab with Shift held means backwards.
    const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    if (QWidget *to = neighbour(focused, next)) {
        to->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    // Consumed even when there is no neighbour, so the widget never receives this key as typing.
    return true;
}
