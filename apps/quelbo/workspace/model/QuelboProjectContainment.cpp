/*
 * Answers whether a file URL belongs to a project folder by standardizing both URLs to paths and
 * handing them to the path containment checks. The as-written forms compare only the text of the
 * paths, while isInside also takes symbolic links into account.
 */
#include "QuelboProjectContainment.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/utilities/QuelboPathContainment.h"

bool QuelboProjectContainment::isInsideAsWritten(const QUrl &url, const QUrl &folder)
{
    return QuelboPathContainment::isInsideAsWritten(QuelboTextUtil::standardizedPath(url),
                                                    QuelboTextUtil::standardizedPath(folder));
}

bool QuelboProjectContainment::isInside(const QUrl &url, const QUrl &folder)
{
    const QString path = QuelboTextUtil::standardizedPath(url);
    const QString root = QuelboTextUtil::standardizedPath(folder);
    // Both checks are needed: a link outside the folder that points into it would pass the
    // resolved check alone, and a link inside that leads out would pass the as-written one.
    return QuelboPathContainment::isInsideAsWritten(path, root) && QuelboPathContainment::isInside(path, root);
}

std::optional<QString> QuelboProjectContainment::relativePath(const QUrl &url, const QUrl &folder)
{
    return QuelboPathContainment::relativePathAsWritten(QuelboTextUtil::standardizedPath(url),
                                                        QuelboTextUtil::standardizedPath(folder));
}
