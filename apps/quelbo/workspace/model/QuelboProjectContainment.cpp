#include "QuelboProjectContainment.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QFileInfo>

namespace {

bool pathWithin(const QString &path, const QString &root)
{
    if (path == root)
        return true;
    return path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

bool QuelboProjectContainment::isURLWithin(const QUrl &url, const QUrl &folder)
{
    return pathWithin(QuelboTextUtil::standardizedPath(url), QuelboTextUtil::standardizedPath(folder));
}

bool QuelboProjectContainment::isInside(const QUrl &url, const QUrl &folder)
{
    const QString path = QuelboTextUtil::standardizedPath(url);
    const QString root = QuelboTextUtil::standardizedPath(folder);
    return pathWithin(path, root) && QuelboPathContainment::isInside(path, root);
}

std::optional<QString> QuelboProjectContainment::relativePath(const QUrl &url, const QUrl &folder)
{
    const QString path = QuelboTextUtil::standardizedPath(url);
    const QString root = QuelboTextUtil::standardizedPath(folder);
    if (path == root)
        return QStringLiteral(".");
    if (!pathWithin(path, root))
        return std::nullopt;
    return path.mid(root.endsWith(u'/') ? root.size() : root.size() + 1);
}

QString QuelboProjectContainment::shownRelativePath(const QUrl &url, const QUrl &folder)
{
    const QString root = QuelboTextUtil::standardizedPath(folder);
    const QString path = QuelboTextUtil::standardizedPath(url);
    if (path == root)
        return QString();
    // Only a path below the root followed by "/" is inside: /a/p2 is not under /a/p.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    if (path.startsWith(prefix))
        return path.mid(prefix.size());
    return QFileInfo(path).fileName();
}
