#include "apps/quelbo/project/QuelboProjectStorage.h"

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/project/QuelboProjectWorkspaceDocument.h"

#include <QMutexLocker>

std::optional<QString> QuelboProjectFoundationAccess::projectsFolder()
{
    const auto url = KelUrlUtility::projectsFolderURL;
    if (!url)
        return std::nullopt;
    return url->toLocalFile();
}

QuelboCatalogBookmarkAccess QuelboProjectFoundationAccess::bookmarkAccess()
{
    return {[](const QString &bookmarkID) {
                KelBookmark &store = KelBookmark::shared();
                QMutexLocker locker(&store.lock());
                return store.projectInstanceID(bookmarkID);
            },
            [](const QString &bookmarkID) -> std::optional<QString> {
                const auto model = KelBookmark::shared().bookmarkModel(bookmarkID);
                if (!model || !model->resolvedUrl)
                    return std::nullopt;
                return model->resolvedUrl->toLocalFile();
            }};
}

std::expected<QString, QuelboProjectConfigurationError>
QuelboProjectFoundationAccess::workspaceDirectory(const QString &projectInstanceID)
{
    return QuelboProjectWorkspaceDocument::directoryURL(projectInstanceID, projectsFolder());
}

QuelboProjectCatalogStore &quelboSharedProjectCatalogStore()
{
    static QuelboProjectCatalogStore store(QuelboProjectFoundationAccess::projectsFolder(),
                                           QuelboProjectFoundationAccess::bookmarkAccess());
    return store;
}
