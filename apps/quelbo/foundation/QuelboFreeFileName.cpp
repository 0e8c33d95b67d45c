/*
 * Finds a path nothing occupies by probing the disk with rising numbers; it creates nothing, so
 * the name is not reserved.
 */
#include "QuelboFreeFileName.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

std::optional<QUrl> QuelboFreeFileName::uniqueFileUrl(const QUrl &wanted)
{
    const QString path = wanted.toLocalFile();
    const QFileInfo info(path);
    // exists() follows links, so a dangling link needs the second test to count as taken.
    if (!info.exists() && !info.isSymLink())
        return wanted;
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    const QString base = dot > 0 ? name.left(dot) : name;
    // The extension keeps its dot: a taken "a.tar.gz" gives "a.tar_1.gz", and ".env" gives
    // ".env_1".
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QDir folder = info.dir();
    for (qint64 n = 1; n < std::numeric_limits<qint64>::max(); ++n) {
        const QString candidate = folder.filePath(base + u'_' + QString::number(n) + extension);
        const QFileInfo candidateInfo(candidate);
        if (!candidateInfo.exists() && !candidateInfo.isSymLink())
            return QUrl::fromLocalFile(candidate);
    }
    return std::nullopt;
}
