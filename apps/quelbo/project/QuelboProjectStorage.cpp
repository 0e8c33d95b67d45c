/*
 * Connects the project catalog to the application's folders and bookmarks. The catalog gets a
 * folder path and two callbacks rather than the bookmark store itself, and the callbacks ask the
 * shared store anew on each call.
 */
#include "apps/quelbo/project/QuelboProjectStorage.h"

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/project/QuelboProjectWorkspaceDocument.h"

#include <QMutexLocker>

std::optional<QString> QuelboProjectStorage::projectsFolder()
{
    const auto url = QuelboAppFolders::projectsFolderURL;
    if (!url)
        return std::nullopt;
    return url->toLocalFile();
}

QuelboCatalogBookmarkAccess QuelboProjectStorage::bookmarkAccess()
{
    // The locker lives until the lambda returns, so the lock covers the whole lookup.
    return {[](const QString &bookmarkID) {
                QuelboFolderBookmarks &store = QuelboFolderBookmarks::shared();
                QMutexLocker locker(&store.lock());
                return store.projectInstanceID(bookmarkID);
            },
            [](const QString &bookmarkID) -> std::optional<QString> {
                const auto model = QuelboFolderBookmarks::shared().bookmarkModel(bookmarkID);
                if (!model || !model->resolvedUrl)
                    return std::nullopt;
                return model->resolvedUrl->toLocalFile();
            }};
}

std::expected<QString, QuelboProjectConfigurationError>
QuelboProjectStorage::workspaceDirectory(const QString &projectInstanceID)
{
    return QuelboProjectWorkspaceDocument::directoryURL(projectInstanceID, projectsFolder());
}

QuelboProjectCatalogStore &quelboSharedProjectCatalogStore()
{
    // The arguments are evaluated on the first call only, so the folder layout has to be set up
    // before it for the catalog to be given a folder.
    static QuelboProjectCatalogStore store(QuelboProjectStorage::projectsFolder(),
                                           QuelboProjectStorage::bookmarkAccess());
    return store;
}
