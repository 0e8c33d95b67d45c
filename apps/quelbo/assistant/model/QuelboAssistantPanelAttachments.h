#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantMessage.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// Files and pictures the user attaches to the next chat message: which are
// accepted, how they are loaded, and how a batch joins the pending list.
namespace QuelboAssistantPanelAttachments {

inline constexpr qsizetype maxAttachments = 4;
inline constexpr qint64 maxImageFileBytes = 5'000'000;
inline constexpr qint64 maxImageDataBytes = 5'000'000;
inline constexpr qint64 maxTextFileBytes = 128'000;
inline constexpr qsizetype maxTextCharacters = 32'000;
inline constexpr int jpegQuality = 82;

enum class Error { unsupported, tooLarge, sensitive, unreadablePicture };
QString errorDescription(Error error);

// Loads one file: text and source files as UTF-8 text (cut to their limit),
// pictures as JPEG under the file's own name. Credentials are refused by name
// before the file is opened; the error is the text shown to the user.
std::expected<QuelboAssistantAttachment, QString> attachmentFromFile(const QString &path);

// A picture as a JPEG attachment named after `name` with ".jpg"; none when it
// cannot be encoded or is too large.
std::optional<QuelboAssistantAttachment> imageAttachment(const QImage &image, const QString &name);

// The file-name patterns the paperclip's dialog offers: those of every text
// and source type and of every picture type that can be read, sorted.
QStringList chooserPatterns();

struct AddResult {
    QList<QuelboAssistantAttachment> pending;
    std::optional<QString> error; // one line per refused item
};

// Adds files, then pictures, to the pending list while it has room.
AddResult add(QList<QuelboAssistantAttachment> pending, const QStringList &paths, const QList<QImage> &images);

} // namespace QuelboAssistantPanelAttachments
