/*
 * Joins three stores into project entities: the recent list gives the folders and their order, the
 * bookmarks the identifier, the catalog the opening date. allEntities does the join, and the query
 * lookups filter its result without sorting it again. recentProject goes the other way, from an
 * identifier back to the stored recent project. Nothing is cached here, so each call asks the
 * stores anew.
 */
#include "QuelboProjectEntity.h"

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/project/QuelboProjectCatalogStore.h"
#include "apps/quelbo/project/QuelboProjectStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QSet>

namespace {

struct Stores {
    QuelboRecentProjectStore &recent;
    QuelboProjectCatalogStore &catalog;
    QuelboFolderBookmarks &bookmarks;
};

// Each store is chosen on its own, so a caller may replace one and still get the shared instances
// for the other two.
Stores storesOf(const QuelboProjectEntitySources &sources)
{
    return {sources.recentProjects ? *sources.recentProjects : QuelboRecentProjectStore::shared(),
            sources.catalog ? *sources.catalog : quelboSharedProjectCatalogStore(),
            sources.bookmarks ? *sources.bookmarks : QuelboFolderBookmarks::shared()};
}

// The lock is held for one lookup only, never across a walk of the list.
std::optional<QString> instanceID(QuelboFolderBookmarks &bookmarks, const QString &bookmarkID)
{
    QMutexLocker guard(&bookmarks.lock());
    return bookmarks.projectInstanceID(bookmarkID);
}

} // namespace

QDateTime QuelboProjectEntity::distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

QList<QuelboProjectEntity> QuelboProjectEntity::allEntities(const QuelboProjectEntitySources &sources)
{
    const Stores stores = storesOf(sources);
    // One record per bookmark identifier already, the newest.
    QHash<QString, QDateTime> openedAt;
    for (const QuelboProjectCatalogRecord &record : stores.catalog.bookmarkedRecords())
        if (!openedAt.contains(record.bookmarkID))
            openedAt.insert(record.bookmarkID, record.lastOpenedAt);
    QList<QuelboProjectEntity> entities;
    for (const QuelboRecentProject &project : stores.recent.recentProjects()) {
        // A project whose bookmark has no instance identifier is left out, because no later lookup
        // could find it again by id.
        const auto id = instanceID(stores.bookmarks, project.bookmarkID);
        if (!id)
            continue;
        // cleanPath drops a trailing slash that would leave fileName empty, so "/work/demo/" gives
        // "demo".
        entities.append({*id, QFileInfo(QDir::cleanPath(project.url)).fileName(),
                         openedAt.value(project.bookmarkID, distantPast())});
    }
    return entities;
}

std::optional<QuelboRecentProject> QuelboProjectEntity::recentProject(const QString &id,
                                                                      const QuelboProjectEntitySources &sources)
{
    const Stores stores = storesOf(sources);
    // An absent identifier compares unequal to every string, even an empty one, so a project
    // without an identifier is never returned.
    for (const QuelboRecentProject &project : stores.recent.recentProjects())
        if (instanceID(stores.bookmarks, project.bookmarkID) == id)
            return project;
    return std::nullopt;
}

// Results follow the recent order, not that of the identifiers; a repeated identifier counts once
// and an unknown one drops out.
QList<QuelboProjectEntity> QuelboProjectEntityQuery::entities(const QStringList &identifiers) const
{
    const QSet<QString> wanted(identifiers.begin(), identifiers.end());
    QList<QuelboProjectEntity> found;
    for (const QuelboProjectEntity &entity : QuelboProjectEntity::allEntities(sources))
        if (wanted.contains(entity.id))
            found.append(entity);
    return found;
}

QString QuelboProjectEntityQuery::folded(const QString &text)
{
    // Compatibility decomposition splits "é" into "e" and a combining accent, which the loop
    // drops: "Café" and "CAFE" both become "cafe".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            out.append(c);
    return out.toCaseFolded();
}

QList<QuelboProjectEntity> QuelboProjectEntityQuery::entitiesMatching(const QString &text) const
{
    QList<QuelboProjectEntity> all = QuelboProjectEntity::allEntities(sources);
    if (text.isEmpty())
        return all;
    // Both sides must be folded alike to compare. The text is not trimmed, so a single space
    // matches just the names that contain one.
    const QString needle = folded(text);
    QList<QuelboProjectEntity> found;
    for (const QuelboProjectEntity &entity : all)
        if (folded(entity.name).contains(needle))
            found.append(entity);
    return found;
}

QList<QuelboProjectEntity> QuelboProjectEntityQuery::suggestedEntities() const
{
    return QuelboProjectEntity::allEntities(sources);
}
