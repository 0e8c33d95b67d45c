#include "QuelboTerminalTextView.h"

#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

QuelboTerminalTextView::QuelboTerminalTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setUndoRedoEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
}

std::optional<QByteArray> QuelboTerminalTextView::bytesForKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Alt with an arrow is the window's Back and Forward.
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow && (modifiers & Qt::AltModifier))
        return std::nullopt;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QByteArray("\r");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QByteArray("\t");
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return QByteArray("\x7f");
    case Qt::Key_Escape:
        return QByteArray("\x1b");
    case Qt::Key_Left:
        return QByteArray("\x1b[D");
    case Qt::Key_Right:
        return QByteArray("\x1b[C");
    case Qt::Key_Down:
        return QByteArray("\x1b[B");
    case Qt::Key_Up:
        return QByteArray("\x1b[A");
    default:
        break;
    }
    if (modifiers & Qt::ControlModifier) {
        // As in desktop terminals, Ctrl with Alt, and Ctrl+Shift with anything
        // but the shifted control characters (Ctrl+@, Ctrl+^, Ctrl+_, Ctrl+?),
        // belong to the window: Show Project Launcher, Toggle Sidebar, Run
        // Current File and the rest keep working while the terminal has focus.
        const bool shiftedControlCharacter = key == Qt::Key_At || key == Qt::Key_AsciiCircum
                                             || key == Qt::Key_Underscore || key == Qt::Key_Question;
        if ((modifiers & (Qt::AltModifier | Qt::MetaModifier))
            || ((modifiers & Qt::ShiftModifier) && !shiftedControlCharacter))
            return std::nullopt;
        // Ctrl with a letter or one of the control characters' keys sends
        // its control byte (Ctrl+C 0x03, Ctrl+[ ESC, Ctrl+Space NUL). Not
        // Ctrl+Q and Ctrl+S: they start and stop a terminal's output
        // (XON/XOFF), which here would only freeze it, so they stay Quit and
        // Save; nor Ctrl with other punctuation, which has no control byte
        // (Settings on Ctrl+, sent a form feed before).
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            if (key == Qt::Key_Q || key == Qt::Key_S)
                return std::nullopt;
            return QByteArray(1, char(key & 0x1f));
        }
        if (key == Qt::Key_Space || (key >= Qt::Key_BracketLeft && key <= Qt::Key_Underscore) || key == Qt::Key_At
            || key == Qt::Key_Question)
            return QByteArray(1, char(key & 0x1f));
        return std::nullopt;
    }
    if (!text.isEmpty())
        return text.toUtf8();
    return std::nullopt;
}

void QuelboTerminalTextView::cut()
{
    copy();
}

bool QuelboTerminalTextView::isCopy(const QKeyEvent *event)
{
    return QKeySequence(event->keyCombination()) == QuelboKeymap::sequence(QuelboShortcutID::terminalCopy);
}

bool QuelboTerminalTextView::isPaste(const QKeyEvent *event)
{
    return QKeySequence(event->keyCombination()) == QuelboKeymap::sequence(QuelboShortcutID::terminalPaste);
}

void QuelboTerminalTextView::send(const QByteArray &bytes)
{
    if (!bytes.isEmpty() && onInput)
        onInput(bytes);
}

bool QuelboTerminalTextView::event(QEvent *event)
{
    // The terminal hears its keys ahead of the window's shortcuts (Ctrl+C is an interrupt here).
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isCopy(key) || isPaste(key) || bytesForKey(key->key(), key->modifiers(), key->text())) {
            event->accept();
            return true;
        }
        // The view never edits its own text, so the text view's editing
        // keys (Redo on Ctrl+Shift+Z) are not its to keep from the window.
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        for (const QuelboShortcut &shortcut : QuelboKeymap::table()) {
            if (shortcut.kind == QuelboShortcutKind::action && shortcut.scope == QuelboShortcutScope::window
                && shortcut.sequence == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    return QPlainTextEdit::event(event);
}

void QuelboTerminalTextView::keyPressEvent(QKeyEvent *event)
{
    if (isCopy(event)) {
        copy();
        return;
    }
    if (isPaste(event)) {
        paste();
        return;
    }
    if (const auto bytes = bytesForKey(event->key(), event->modifiers(), event->text())) {
        send(*bytes);
        return;
    }
    // Keys without text (Home, Page Up, a dead key) go to the text view, which never edits.
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (!event->text().isEmpty())
        return;
    else
        QPlainTextEdit::keyPressEvent(event);
}

void QuelboTerminalTextView::inputMethodEvent(QInputMethodEvent *event)
{
    // What an input method composes arrives here; the view's text stays as it is.
    send(event->commitString().toUtf8());
    event->accept();
}

void QuelboTerminalTextView::insertFromMimeData(const QMimeData *source)
{
    // A paste goes to the terminal unchanged, line breaks as they are.
    if (source && source->hasText())
        send(source->text().toUtf8());
}

bool QuelboTerminalTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText();
}

void QuelboTerminalTextView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QPlainTextEdit::mousePressEvent(event);
}

void QuelboTerminalTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(QStringLiteral("Copy"), this, &QPlainTextEdit::copy);
    copyAction->setEnabled(textCursor().hasSelection());
    QAction *pasteAction = menu.addAction(QStringLiteral("Paste"), this, &QPlainTextEdit::paste);
    pasteAction->setEnabled(!QApplication::clipboard()->text().isEmpty());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), this, &QPlainTextEdit::selectAll);
    menu.exec(event->globalPos());
}
