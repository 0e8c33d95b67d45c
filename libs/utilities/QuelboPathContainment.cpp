#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace QuelboPathContainment {

namespace {

// Links followed through a dangling link before giving up (the kernel's own
// limit on links in one lookup).
constexpr int maximumLinkDepth = 40;

QString withTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString canonicalPath(const QString &path, int depth)
{
    if (path.isEmpty())
        return {};
    QString existing = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    QStringList rest;
    // Walk up the path as written (".." included, since the kernel resolves
    // ".." after a link against the link's target) until a part exists.
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        if (info.isSymLink() && depth < maximumLinkDepth) {
            // A dangling link: writing through it creates its target.
            QString target = info.symLinkTarget();
            if (!target.isEmpty()) {
                for (const QString &part : std::as_const(rest))
                    target += QLatin1Char('/') + part;
                return canonicalPath(target, depth + 1);
            }
        }
        const QString parent = info.path();
        if (parent == existing || existing == QLatin1String("/"))
            break;
        rest.prepend(info.fileName());
        existing = parent;
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(existing);
    for (const QString &part : std::as_const(rest))
        canonical += QLatin1Char('/') + part;
    return QDir::cleanPath(canonical);
}

} // namespace

QString canonicalPath(const QString &path)
{
    return canonicalPath(path, 0);
}

bool isInside(const QString &path, const QString &folder, Mode mode)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString canonical = canonicalPath(path);
    const QString base = canonicalPath(folder);
    if (canonical == base)
        return mode == Mode::insideOrSame;
    return canonical.startsWith(withTrailingSlash(base));
}

bool isInsideAsWritten(const QString &path, const QString &folder, Mode mode)
{
    const auto relative = relativePathAsWritten(path, folder);
    return relative && (mode == Mode::insideOrSame || !relative->isEmpty());
}

std::optional<QString> relativePathAsWritten(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return std::nullopt;
    const QString cleanPath = QDir::cleanPath(path);
    const QString cleanFolder = QDir::cleanPath(folder);
    if (cleanPath == cleanFolder)
        return QString();
    const QString prefix = withTrailingSlash(cleanFolder);
    if (!cleanPath.startsWith(prefix))
        return std::nullopt;
    return cleanPath.mid(prefix.size());
}

std::optional<QString> relativePath(const QString &path, const QString &folder)
{
    if (!isInside(path, folder))
        return std::nullopt;
    if (const auto asWritten = relativePathAsWritten(path, folder))
        return asWritten;
    const QString canonical = canonicalPath(path);
    const QString base = canonicalPath(folder);
    return canonical == base ? QString() : canonical.mid(withTrailingSlash(base).size());
}

} // namespace QuelboPathContainment
