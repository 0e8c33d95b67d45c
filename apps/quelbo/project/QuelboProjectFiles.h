#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

// Looking up and reading the files of a project folder for its scan. A name
// that is present but of the other kind (a folder for a file, a file for a
// folder) counts as absent, and so does a file that cannot be read.
namespace QuelboProjectFiles {

QString childPath(const QString &folder, const QString &name);
// True when `folder` has an entry `name`, a broken link included.
bool entryPresent(const QString &folder, const QString &name);
std::optional<QString> fileLookup(const QString &folder, const QString &name);
std::optional<QString> firstPresentFile(const QString &folder, const QStringList &names);
std::optional<QString> directoryLookup(const QString &folder, const QString &name);
std::optional<QString> firstPresentDirectory(const QString &folder, const QStringList &names);

// A folder's entries in name order, hidden ones included; nothing for a
// folder that is missing or unreadable. While a ScanListings is alive on the
// calling thread each folder is listed once, the lookups above answer from
// the listing of a folder listed already and each other entry is looked at
// once, so a scan that asks many questions of a wide folder reads it once.
QFileInfoList sortedEntries(const QString &folder);
// The same without the hidden entries (names that start with a dot).
QFileInfoList sortedVisibleEntries(const QString &folder);

class ScanListings {
public:
    ScanListings();
    ~ScanListings();
    ScanListings(const ScanListings &) = delete;
    ScanListings &operator=(const ScanListings &) = delete;

private:
    void *previous_;
};

// A file read whole as UTF-8; nothing when missing, not a regular file
// (a folder, a FIFO, a device), larger than readLimitBytes, unreadable or
// not valid UTF-8. While a ReadConfinement is alive on the calling thread,
// also nothing for a file that, links resolved, lies outside its folders.
std::optional<QString> readText(const std::optional<QString> &path);
inline constexpr qint64 readLimitBytes = 4 * 1024 * 1024;

// Confines readText() on this thread to the given folders (compared on
// canonical paths with a trailing "/") for its lifetime, so that a
// manifest linked out of the project is never read. A folder that does
// not exist confines to nothing.
class ReadConfinement {
public:
    explicit ReadConfinement(const QString &folder);
    ~ReadConfinement();
    ReadConfinement(const ReadConfinement &) = delete;
    ReadConfinement &operator=(const ReadConfinement &) = delete;
    // Also allows reads inside this folder.
    void allow(const QString &folder);

private:
    std::optional<QStringList> previous_;
};

} // namespace QuelboProjectFiles
