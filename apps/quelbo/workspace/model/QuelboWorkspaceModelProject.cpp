// Re-reading the project folder (tree, scan, run configurations, Git), and
// what the project settings ask of the window.
#include "QuelboWorkspaceModel.h"

#include "QuelboProjectTree.h"

#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QFileInfo>

void QuelboWorkspaceModel::refreshProjectTree()
{
    // 1. The tree is listed off the main thread; `roots` follows when it is published.
    projectTree_->refresh(projectURL_);
    // 2-3.
    tree_.projectTestFileCount = QuelboProjectStructure::scan(projectURL_.toLocalFile()).testFileCount;
    projectSettingsModel_->refreshToolbarRunConfigurations();
    // 4-5. Loads still running will not overwrite what follows.
    gitModel_.invalidateStatus();
    Q_EMIT changed();
    if (QFileInfo::exists(projectURL_.toLocalFile() + QStringLiteral("/.git")))
        gitModel_.refreshStatus();
}

QuelboProjectSettingsModel::Hooks QuelboWorkspaceModel::projectSettingsHooks()
{
    QuelboProjectSettingsModel::Hooks hooks;
    hooks.selectedPythonFile = [this] { return isSelectedFilePython() ? documents_.selectedFileURL : std::nullopt; };
    hooks.settingsApplied = [this] { helperStatus_.refreshDependentState(); };
    return hooks;
}

QList<QuelboFileNode> QuelboWorkspaceModel::filteredRoots() const
{
    return projectTree_->filteredRoots(tree_.searchText);
}

std::optional<QList<QuelboFileNode>> QuelboWorkspaceModel::loadChildren(const QUrl &folder)
{
    return projectTree_->loadChildren(folder);
}
