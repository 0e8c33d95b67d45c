/*
 * Passes reads on with the caller's limit and writes on with fixed owner-only permissions, so
 * syncToDisk is the one write setting left to callers.
 */
#include "libs/platform/QuelboStateFile.h"

#include "libs/platform/QuelboAtomicFile.h"

namespace QuelboStateFile {

std::expected<QByteArray, QuelboRegularFile::ReadFailure> read(const QString &path, qsizetype limit)
{
    return QuelboRegularFile::read(path, limit);
}

std::expected<void, QString> write(const QString &path, const QByteArray &bytes, WriteOptions options)
{
    return QuelboAtomicFile::writeAtomically(
        path, bytes, {.syncToDisk = options.syncToDisk, .permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner});
}

} // namespace QuelboStateFile
