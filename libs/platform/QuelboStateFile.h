#pragma once

#include "libs/platform/QuelboRegularFile.h"

#include <QByteArray>
#include <QString>

#include <expected>

// The program's own state files (the user defaults, the project catalog,
// workspace and window state, bookmarks, the widget state, the trust store…)
// are read and written only through here. A state file is read only when it
// is a regular file of a sane size, without ever waiting on what may stand
// in its place (a named pipe, a link to a device), and is written for its
// owner alone.
namespace QuelboStateFile {

// Far above any state file the program writes.
inline constexpr qsizetype kSizeLimit = 32 * 1024 * 1024;

std::expected<QByteArray, QuelboRegularFile::ReadFailure> read(const QString &path, qsizetype limit = kSizeLimit);

struct WriteOptions {
    bool syncToDisk = true;
};

// Atomically, mode 0600; the error text on failure.
std::expected<void, QString> write(const QString &path, const QByteArray &bytes, WriteOptions options = {});

} // namespace QuelboStateFile
