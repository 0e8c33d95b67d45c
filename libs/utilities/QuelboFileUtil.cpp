/*
 * Duplicates, deletes and renames files and folders on disk and reports failures as error values.
 * Duplicating first picks a free name beside the original and then copies recursively to it.
 * Symbolic links are handled as items of their own throughout: they are copied, removed and
 * renamed without touching what they point to, and a dangling link still counts as existing.
 */
#include "QuelboFileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The code stays 0 where the failing call gives no QFileDevice error to pass on.
QuelboPlatformError fileError(const QString &description, int code = 0)
{
    return QuelboPlatformError{QStringLiteral("QFileDevice"), code, description};
}

bool itemExists(const QString &path)
{
    // exists() follows a link and is false for a dangling one; the second test makes such a name
    // count as taken.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Copies one item, calling itself for a folder's children. `to` must be a free name, since
// creating a link, folder or file over an existing one fails. The first failure ends the copy, and
// what was copied until then stays on disk.
std::expected<void, QuelboError> copyItem(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    if (!source.exists() && !source.isSymLink())
        return std::unexpected(fileError(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be copied because there is no such file.")
                                             .arg(source.fileName()),
                                         QFileDevice::OpenError));
    // Must come before the folder test: isDir() follows links, so a link to a folder would
    // otherwise be copied with all its contents. symLinkTarget() gives an absolute path, so the
    // copy of a relative link is an absolute one.
    if (source.isSymLink()) {
        if (!QFile::link(source.symLinkTarget(), to))
            return std::unexpected(fileError(QStringLiteral("The link \u201c%1\u201d couldn\u2019t be copied.").arg(source.fileName())));
        return {};
    }
    if (source.isDir()) {
        if (!QDir().mkdir(to))
            return std::unexpected(fileError(QStringLiteral("The folder \u201c%1\u201d couldn\u2019t be created.").arg(to)));
        // Hidden brings in dot files and System brings in dangling links, which would otherwise be
        // missing from the copy. Without NoDotAndDotDot the recursion would enter the folder
        // itself and its parent.
        const QFileInfoList children =
            QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &child : children) {
            if (auto copied = copyItem(child.absoluteFilePath(), to + QLatin1Char('/') + child.fileName()); !copied)
                return copied;
        }
        return {};
    }
    QFile file(from);
    if (!file.copy(to))
        return std::unexpected(fileError(file.errorString(), file.error()));
    return {};
}

} // namespace

std::expected<QUrl, QuelboError> QuelboFileUtil::duplicateItem(const std::optional<QUrl> &url)
{
    if (!url)
        return std::unexpected(QuelboGenericError::errorWithMessage(QStringLiteral("missing url")));
    // The original still holds its own name, so the copy of an existing "b.txt" becomes "b_1.txt",
    // or the next free number.
    const std::optional<QUrl> target = uniqueFileUrl(*url);
    if (!target)
        return std::unexpected(QuelboGenericError::errorWithMessage(QStringLiteral("create file")));
    if (auto copied = copyItem(url->toLocalFile(), target->toLocalFile()); !copied)
        return std::unexpected(copied.error());
    return *target;
}

std::optional<QUrl> QuelboFileUtil::uniqueFileUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    // Cleaning drops a trailing slash, so "/a/b/" yields the name "b" instead of an empty one. The
    // root folder still has no name and gives no result.
    const QString path = QDir::cleanPath(url.toLocalFile());
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    if (name.isEmpty())
        return std::nullopt;
    // The extension is what follows the last dot; a leading dot (".env") or a
    // trailing one does not start an extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "x.tar.gz" splits into "x.tar" and ".gz", so its next name is "x.tar_1.gz"; ".env" has no
    // extension and becomes ".env_1". Folder names are split the same way.
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();

    QString candidate = folder + base + extension;
    // With "a.txt" and "a_1.txt" taken, the loop stops at "a_2.txt".
    for (quint64 n = 1; itemExists(candidate); ++n)
        candidate = folder + base + QLatin1Char('_') + QString::number(n) + extension;
    return QUrl::fromLocalFile(candidate);
}

std::expected<void, QuelboError> QuelboFileUtil::deleteItem(const QUrl &url)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // A URL that is not a local file has an empty path here and counts as nothing to delete.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return {};
    // A link to a folder goes to QFile::remove(), which removes only the link; treating it as a
    // folder would empty its target.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        return std::unexpected(fileError(QStringLiteral("\u201c%1\u201d couldn\u2019t be removed.").arg(info.fileName())));
    return {};
}

std::expected<void, QuelboError> QuelboFileUtil::renameItem(const QUrl &url, const QString &newName)
{
    const QFileInfo info(url.toLocalFile());
    // A slash would move the item to another folder, and the two dot names stand for folders that
    // already exist.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".")
        || newName == QLatin1String(".."))
        return std::unexpected(fileError(QStringLiteral("\u201c%1\u201d is not a valid file name.").arg(newName)));
    if (!info.exists() && !info.isSymLink())
        return std::unexpected(fileError(
            QStringLiteral("The file \u201c%1\u201d couldn\u2019t be renamed because there is no such file.").arg(info.fileName()),
            QFileDevice::RenameError));
    const QString target = info.absolutePath() + QLatin1Char('/') + newName;
    // This also holds when newName is the item's present name, so that case gives an error too.
    if (itemExists(target))
        return std::unexpected(fileError(
            QStringLiteral("\u201c%1\u201d couldn\u2019t be renamed because an item named \u201c%2\u201d already exists.")
                .arg(info.fileName(), newName),
            QFileDevice::RenameError));
    if (!QDir().rename(info.absoluteFilePath(), target))
        return std::unexpected(
            fileError(QStringLiteral("\u201c%1\u201d couldn\u2019t be renamed.").arg(info.fileName()), QFileDevice::RenameError));
    return {};
}
