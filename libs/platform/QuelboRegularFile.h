#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

// Reading what a project holds, which may only look like a file: a named
// pipe blocks its reader until a writer comes, a device may never end or act
// when opened, a socket cannot be read at all. The type is checked before
// anything is opened, and the open itself does not wait, so a reader here
// never hangs on such an entry. Links are followed.
namespace QuelboRegularFile {

// What the entry at `path` is when it is neither a regular file nor a folder
// ("a named pipe", "a socket", "a device"); nothing otherwise, also when it
// does not exist.
std::optional<QString> specialKind(const QString &path);

// The text a reader shows for such an entry, after the file's name.
QString notAFileReason(const QString &kind);

enum class ReadError { missing, notAFile, tooLarge, unreadable };

struct ReadFailure {
    ReadError error = ReadError::unreadable;
    // For the caller to put after the file's name.
    QString reason;
};

// The whole regular file when it holds at most `limit` bytes (also when it
// grows while being read).
std::expected<QByteArray, ReadFailure> read(const QString &path, qsizetype limit);

// The whole regular file; on failure the reason, for the caller to put after
// the file's name.
std::expected<QByteArray, QString> readAll(const QString &path);

// The whole regular file as strict UTF-8 text; nothing when it cannot be
// read or is not valid UTF-8.
std::optional<QString> readUtf8(const QString &path);

} // namespace QuelboRegularFile
