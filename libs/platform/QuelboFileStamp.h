#pragma once

#include <QString>

#include <sys/stat.h>

// One version of a file on disk, told without reading it: which file it is
// (device and inode, new when the file is replaced whole), its size, the
// time it was written (to the nanosecond) and its mode. Equal stamps of a
// path taken at two moments mean the file was neither written, replaced nor
// given other rights in between, as far as the file system's clock tells.
struct QuelboFileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    mode_t mode = 0;

    // Links are followed; a path with nothing behind it gives a stamp that
    // does not exist.
    static QuelboFileStamp of(const QString &path);
    // The same of the link itself, when the path is one.
    static QuelboFileStamp ofLink(const QString &path);

    bool isRegularFile() const { return exists && S_ISREG(mode); }

    friend bool operator==(const QuelboFileStamp &a, const QuelboFileStamp &b)
    {
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size
            && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec && a.mode == b.mode;
    }
};
