/*
 * Pure functions that turn the launcher's query, counts, paths and selected row into what is
 * shown. They keep nothing between calls, so the same arguments give the same result.
 */
#include "QuelboProjectLauncherPresentation.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>

#include <algorithm>

namespace QuelboProjectLauncherPresentation {

QString sectionTitle(const QString &query)
{
    return query.isEmpty() ? QStringLiteral("RECENTLY OPENED") : QStringLiteral("RESULTS");
}

QString countText(const QString &query, int filtered, int visible, int total)
{
    if (!query.isEmpty())
        return QStringLiteral("%1 of %2").arg(filtered).arg(total);
    // Without a query the filtered count plays no part: 8 projects with 6 rows shown give "6 of 8
    // · type to search all".
    if (visible < total)
        return QStringLiteral("%1 of %2 · type to search all").arg(visible).arg(total);
    return QStringLiteral("%1 available").arg(total);
}

int movedSelection(int selectedIndex, int step, int rows)
{
    if (rows <= 0)
        return selectedIndex;
    // A move stops at either end and does not wrap: with 6 rows, 5 + 1 stays 5 and 0 - 1 stays 0.
    // The return above keeps the upper bound from falling below 0, which std::clamp does not
    // allow.
    return std::clamp(selectedIndex + step, 0, rows - 1);
}

QString abbreviatedPath(const QString &path, const QString &homePath)
{
    if (homePath.isEmpty())
        return path;
    // A home folder of "/" shortens only itself.
    if (const auto relative = QuelboPathContainment::relativePathAsWritten(path, homePath);
        relative && (relative->isEmpty() || QDir::cleanPath(homePath) != u'/'))
        return relative->isEmpty() ? QStringLiteral("~") : QStringLiteral("~/") + *relative;
    return path;
}

EmptyState emptyState(const QString &query)
{
    if (query.isEmpty())
        return {QuelboIcon("rectangle.3.group"), QStringLiteral("No workspaces yet"),
                QStringLiteral("Open a folder and Quelbo will keep it here.")};
    return {QuelboIcon("magnifyingglass"), QStringLiteral("No workspace matches “%1”").arg(query),
            QStringLiteral("Try part of a name, a description, or a path.")};
}

} // namespace QuelboProjectLauncherPresentation
