#pragma once

#include "libs/analytics/QuelboFeedbackComposerModel.h"

#include <QString>

#include <optional>

// The composer screen's decisions, apart from its widgets.
namespace QuelboFeedbackViewRules {
// The symbol of an attachment chip by MIME type.
QString symbolForMIMEType(const QString &mimeType);
// A file size as a file manager writes it: "512 bytes", "18 KB", "6.3 MB".
QString byteCountText(qint64 bytes);
// "Account: " line: the name trimmed, absent when nothing is left.
std::optional<QString> trimmedAccountName(const std::optional<QString> &name);
// The length counter ("7001 / 8000"), shown from 7001 UTF-16 units.
std::optional<QString> lengthCounterText(const QString &text);
bool lengthCounterIsOverLimit(const QString &text);
// The send control's title; absent once sent.
std::optional<QString> sendTitle(const QuelboFeedbackComposerState &state, bool holdsSubmission);
bool placeholderVisible(const QString &text, bool editorFocused);
// The logs switch cannot be turned on at three attachments.
bool logsToggleEnabled(bool includeDiagnosticLogs, int attachmentCount);
// The chip's second line: MIME type, " · " and the size.
QString chipDetail(const QString &mimeType, qint64 bytes);
} // namespace QuelboFeedbackViewRules
