/*
 * Ties a window's folder to a project store created with it, and names files relative to that
 * folder. The Helper client and defaults are held by reference, so both must outlive this object.
 */
#include "QuelboWorkspaceProject.h"

#include "QuelboProjectContainment.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/project/QuelboProjectStore.h"

#include <QFileInfo>

QuelboWorkspaceProject::QuelboWorkspaceProject(const QUrl &projectURL, QuelboHelperClient &helperClient,
                                               QuelboSettingsStore &defaults)
    : projectURL_(projectURL)
    , helperClient_(helperClient)
    , defaults_(defaults)
    , projectStore_(std::make_unique<QuelboProjectStore>(projectURL.toLocalFile(), false))
{
}

// Defined here because the header only declares QuelboProjectStore, and unique_ptr needs the
// complete type to delete it.
QuelboWorkspaceProject::~QuelboWorkspaceProject() = default;

QString QuelboWorkspaceProject::relativePath(const QUrl &fileURL) const { return relativePath(fileURL, projectURL_); }

QString QuelboWorkspaceProject::relativePath(const QUrl &fileURL, const QUrl &projectURL)
{
    // A file outside the project is named by its file name.
    return QuelboProjectContainment::relativePath(fileURL, projectURL)
        .value_or(QFileInfo(QuelboTextUtil::standardizedPath(fileURL)).fileName());
}
