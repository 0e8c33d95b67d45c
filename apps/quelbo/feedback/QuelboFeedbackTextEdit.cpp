#include "QuelboFeedbackTextEdit.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"

#include "libs/analytics/QuelboFeedbackClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QuelboFeedbackTextEdit::QuelboFeedbackTextEdit(QWidget *parent)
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
    QuelboAppStyle::setSeeThrough(this);
}

void QuelboFeedbackTextEdit::syncText(const QString &text)
{
    if (toPlainText() != text)
        setPlainText(text);
}

void QuelboFeedbackTextEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void QuelboFeedbackTextEdit::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

bool QuelboFeedbackTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return QuelboFeedbackClipboard::containsAttachment(source) || QPlainTextEdit::canInsertFromMimeData(source);
}

void QuelboFeedbackTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Only a paste is diverted: the composer reads the clipboard itself. A
    // drop carries its own data and is inserted as usual.
    if (source == QGuiApplication::clipboard()->mimeData() && QuelboFeedbackClipboard::containsAttachment(source)) {
        Q_EMIT pasteAttachmentRequested();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
