/*
 * Replaces files whole through QSaveFile and narrows file permissions, turning failures into an
 * error text.
 */
#include "QuelboAtomicFile.h"

#include <QFile>
#include <QSaveFile>

namespace QuelboAtomicFile {

std::expected<void, QString> writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting(), which puts its own error text in place of the cause.
        const QString error = file.errorString();
        file.cancelWriting();
        return std::unexpected(error);
    }
    // Only commit() moves the temporary file over the target; a failure before it leaves the old
    // contents as they were.
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

std::expected<void, QString> restrictToOwner(const QString &path)
{
    QFile file(path);
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return std::unexpected(file.errorString().isEmpty() ? QStringLiteral("cannot change permissions of ") + path
                                                            : file.errorString());
    return {};
}

} // namespace QuelboAtomicFile
