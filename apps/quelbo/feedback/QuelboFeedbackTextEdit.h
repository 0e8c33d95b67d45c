#pragma once

#include <QPlainTextEdit>

// The composer's message field: plain text, wrapped at the width, that
// reports its focus and diverts a paste of files, images or PDF to the
// composer's attachments instead of inserting it as text.
class QuelboFeedbackTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit QuelboFeedbackTextEdit(QWidget *parent = nullptr);

    // Replaces the text only when it differs, so the caret and undo history
    // survive updates that carry the same text.
    void syncText(const QString &text);

    // The inset of the text inside the field (the placeholder sits there too).
    static QMargins textInset() { return {5, 8, 5, 8}; }

Q_SIGNALS:
    void focusChanged(bool focused);
    void pasteAttachmentRequested();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
