#pragma once

#include <QByteArray>
#include <QPlainTextEdit>

#include <functional>
#include <optional>

// The text view every interactive terminal of the dock is drawn and typed
// in. It shows the transcript as plain text that can be selected and copied,
// and turns what the user types, pastes or composes into the bytes a
// terminal expects, handed to `onInput`; it never changes its own text in
// answer to input (the echo comes back as output).
class QuelboTerminalTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit QuelboTerminalTextView(QWidget *parent = nullptr);

    // The bytes a key sends, or none when the view handles the key itself
    // (copy and paste, keys that produce no text).
    static std::optional<QByteArray> bytesForKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);

    std::function<void(const QByteArray &)> onInput;

public Q_SLOTS:
    // The transcript only changes through the program: Cut (the Edit menu
    // calls this slot by name on the focused widget) copies the selection
    // and leaves the text.
    void cut();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void send(const QByteArray &bytes);
    static bool isCopy(const QKeyEvent *event);
    static bool isPaste(const QKeyEvent *event);
};
