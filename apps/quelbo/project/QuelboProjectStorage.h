#pragma once

#include "apps/quelbo/project/QuelboProjectCatalogStore.h"
#include "apps/quelbo/project/QuelboProjectConfigurationError.h"

#include <expected>

// The project model's use of the application foundation: the "Projects"
// folder of the Application Support layout and the process-wide bookmark
// store. Kept apart so the records and the catalog stay testable alone.
namespace QuelboProjectStorage {

// QuelboAppFolders::projectsFolderURL as a local path; absent until the layout
// has been set up.
std::optional<QString> projectsFolder();

// The catalog's view of QuelboFolderBookmarks::shared(): instance identifiers asked
// with the store's lock held, resolved folders from the bookmark records.
QuelboCatalogBookmarkAccess bookmarkAccess();

// The per-project storage folder under the process's "Projects" folder.
std::expected<QString, QuelboProjectConfigurationError> workspaceDirectory(const QString &projectInstanceID);

} // namespace QuelboProjectStorage

// The process-wide catalog, created on first use; used from the main thread.
QuelboProjectCatalogStore &quelboSharedProjectCatalogStore();
