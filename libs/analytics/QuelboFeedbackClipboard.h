#pragma once

#include "QuelboFeedbackSubmission.h"

#include <QFuture>
#include <QStringList>

class QMimeData;

// What the feedback composer accepts from the file chooser and the
// clipboard, and the reading of clipboard contents into attachments.
namespace QuelboFeedbackClipboard {
// The allowed MIME types that the platform knows, in ascending order.
const QStringList &allowedContentTypes();
// Those of them that are images or PDF, in order of preference.
const QStringList &pasteableContentTypes();
// Name filters for a file dialog over the allowed types.
QStringList fileDialogNameFilters();

// Whether a paste of `data` should add attachments instead of text: local
// files, an image, or data of a pasteable type.
bool containsAttachment(const QMimeData *data);

// The attachments `data` holds (read on the caller's thread; chosen files
// are then loaded off it). Fails with "Copy an image or PDF before pasting
// an attachment." when it holds nothing usable.
QFuture<QuelboAnalyticsResult<QList<QuelboFeedbackAttachment>>> attachments(const QMimeData *data);

// "Attachment-<index + 1>.<extension>" with the type's preferred extension
// ("dat" without one) and MIME type; the attachment rules apply.
QuelboAnalyticsResult<QuelboFeedbackAttachment> pastedAttachment(const QByteArray &data, const QString &mimeType, int index);
} // namespace QuelboFeedbackClipboard
