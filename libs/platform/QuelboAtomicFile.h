#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <expected>
#include <optional>

// The one way the program replaces a file's contents. The bytes go to a
// hidden temporary file in the destination's folder, every byte is checked (a short
// write is a failure), the data is flushed to disk unless told otherwise, and
// the temporary file is then renamed over the destination. On any failure the
// destination keeps what it held before and the temporary file is removed.
//
// What a symbolic link at the destination means depends on whose file it
// is (Options::kind): the program's own files are written at their own path,
// the user's documents through the link. Only a regular file is ever
// replaced: a destination that is a folder, a device, a named pipe or a
// socket, or an existing file the user cannot write, is refused and left as
// it was. An existing file keeps its owner and group (also when root writes
// it); a write that cannot keep them is refused before the file is touched.
//
// Lives at the lowest level so that every library, the Helper included, can
// use it.
namespace QuelboAtomicFile {

enum class Kind {
    // The program's own file (state, settings, caches, logs, a program it
    // puts in place): written at its own path, so a link there is replaced
    // by the new file and whatever the link names is never touched.
    own,
    // The user's document: a link is written through, as editors do; its
    // final target gets the new contents and the link stays a link.
    document,
};

struct Options {
    // Flush the written bytes to the disk before the rename.
    bool syncToDisk = true;
    // The mode the new file gets; without one, an existing file keeps its
    // mode and a new one gets the usual mode for new files (0666 less the umask).
    std::optional<QFileDevice::Permissions> permissions;
    Kind kind = Kind::own;
};

// Writes the bytes through a temporary file replaced into place; the error text on failure.
std::expected<void, QString> writeAtomically(const QString &path, const QByteArray &bytes, const Options &options = {});

// The same with the contents of the file at source, read a block at a
// time; the error text of the read or the write on failure.
std::expected<void, QString> copyAtomically(const QString &source, const QString &path, const Options &options = {});

// Where each write notes its temporary file until it is renamed or removed
// (~/.local/share/Quelbo/unfinished-writes), so that one left by a process
// killed in the middle of a write can be found.
QString unfinishedWritesFolder();

// Removes the temporary files that writers which are no longer running left
// behind, and their notes; the number of files removed. Run at start.
int removeAbandonedTemporaries();

// Read and write for the owner only (0600); the error text on failure.
std::expected<void, QString> restrictToOwner(const QString &path);

} // namespace QuelboAtomicFile
