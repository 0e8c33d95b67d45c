// Re-reading the project folder (tree, scan, run configurations, Git) and
// the toolbar's run-configuration menu.
#include "QuelboWorkspaceModel.h"

#include "QuelboProjectTree.h"

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QFileInfo>

void QuelboWorkspaceModel::refreshProjectTree()
{
    // 1. The tree is listed off the main thread; `roots` follows when it is published.
    projectTree_->refresh(projectURL_);
    // 2-3.
    tree_.projectTestFileCount = QuelboProjectStructure::scan(projectURL_.toLocalFile()).testFileCount;
    refreshToolbarRunConfigurations();
    // 4-5. Loads still running will not overwrite what follows.
    gitModel_.invalidateStatus();
    Q_EMIT changed();
    if (QFileInfo::exists(projectURL_.toLocalFile() + QStringLiteral("/.git")))
        refreshGitStatus();
}

QString QuelboWorkspaceModel::activeRunConfigurationName() const
{
    if (run().usesCurrentSelectedFileRunConfiguration)
        return QStringLiteral("Current Selected File");
    if (auto selected = projectStore_->selectedRunConfiguration())
        return selected->name;
    return QStringLiteral("Current File");
}

namespace {

// The script a stored configuration runs, when it names one.
std::optional<QString> scriptOf(const std::optional<QuelboRunConfiguration> &configuration)
{
    if (!configuration)
        return std::nullopt;
    if (configuration->scriptPath && !configuration->scriptPath->isEmpty())
        return configuration->scriptPath;
    if (configuration->scriptRelativePath && !configuration->scriptRelativePath->isEmpty())
        return configuration->scriptRelativePath;
    return std::nullopt;
}

} // namespace

QString QuelboWorkspaceModel::runTargetName() const
{
    if (!run().usesCurrentSelectedFileRunConfiguration) {
        if (auto script = scriptOf(projectStore_->selectedRunConfiguration()))
            return QFileInfo(*script).fileName();
    }
    if (isSelectedFilePython())
        return QFileInfo(documents_.selectedFileURL->path()).fileName();
    return QStringLiteral("No Python target");
}

bool QuelboWorkspaceModel::canRunActiveConfiguration() const
{
    if (!run().usesCurrentSelectedFileRunConfiguration && scriptOf(projectStore_->selectedRunConfiguration()))
        return true;
    return isSelectedFilePython();
}

void QuelboWorkspaceModel::selectRunConfiguration(const QString &id)
{
    if (projectStore_->selectRunConfiguration(id)) {
        runModel_.setUsesCurrentSelectedFile(false);
        return;
    }
    // A detected configuration the record does not hold yet joins it.
    const auto found = std::find_if(run().toolbarRunConfigurations.cbegin(), run().toolbarRunConfigurations.cend(),
                                    [&id](const QuelboRunConfiguration &c) { return c.id == id; });
    if (found == run().toolbarRunConfigurations.cend())
        return;
    const QuelboRunConfiguration configuration = *found;
    projectStore_->adoptRunConfiguration(configuration, configuration.workingDirectoryPath, configuration.arguments,
                                         configuration.environmentVariables);
    runModel_.setUsesCurrentSelectedFile(false);
    refreshToolbarRunConfigurations();
}

void QuelboWorkspaceModel::refreshToolbarRunConfigurations()
{
    QList<QuelboRunConfiguration> configurations = projectStore_->availableRunConfigurations();
    configurations.removeIf([](const QuelboRunConfiguration &c) { return c.id == QuelboProjectStore::currentEditorID; });
    runModel_.setRunConfigurations(configurations);
}

QList<QuelboFileNode> QuelboWorkspaceModel::filteredRoots() const
{
    return projectTree_->filteredRoots(tree_.searchText);
}

std::optional<QList<QuelboFileNode>> QuelboWorkspaceModel::loadChildren(const QUrl &folder)
{
    return projectTree_->loadChildren(folder);
}
