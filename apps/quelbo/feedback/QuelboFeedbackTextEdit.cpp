#include "QuelboFeedbackTextEdit.h"

#include "libs/analytics/QuelboFeedbackClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

MivraFeedbackTextEditor::MivraFeedbackTextEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("Feedback message"));
    document()->setDocumentMargin(0);
    setViewportMargins(textInset());
    // The surrounding surface shows through, as with the placeholder below.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setBackgroundVisible(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
}

void MivraFeedbackTextEditor::syncText(const QString &text)
{
    if (toPlainText() != text)
        setPlainText(text);
}

void MivraFeedbackTextEditor::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void MivraFeedbackTextEditor::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

bool MivraFeedbackTextEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return MivraFeedbackPasteboard::containsAttachment(source) || QPlainTextEdit::canInsertFromMimeData(source);
}

void MivraFeedbackTextEditor::insertFromMimeData(const QMimeData *source)
{
    // Only a paste is diverted: the composer reads the clipboard itself. A
    // drop carries its own data and is inserted as usual.
    if (source == QGuiApplication::clipboard()->mimeData() && MivraFeedbackPasteboard::containsAttachment(source)) {
        Q_EMIT pasteAttachmentRequested();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
