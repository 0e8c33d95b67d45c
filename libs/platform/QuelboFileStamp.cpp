/*
 * Turns one stat or lstat result into a stamp; a failed call, whatever its cause, gives the
 * default stamp.
 */
#include "QuelboFileStamp.h"

#include <QFile>

QuelboFileStamp QuelboFileStamp::of(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_mode};
}

QuelboFileStamp QuelboFileStamp::ofLink(const QString &path)
{
    struct stat info {};
    // A link whose target is gone still gets a stamp that exists here.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_mode};
}
