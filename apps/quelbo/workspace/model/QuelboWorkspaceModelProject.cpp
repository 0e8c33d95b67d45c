// Re-reading the project folder (tree, scan, run configurations, Git), and
// what the project settings ask of the window.
#include "QuelboWorkspaceModel.h"

#include "QuelboProjectTree.h"
#include "QuelboSavedFileAnalysis.h"

#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QFileInfo>

void QuelboWorkspaceModel::refreshProjectTree()
{
    // 1. The tree is listed off the main thread; `roots` follows when it is published.
    projectTree_->refresh(projectURL_);
    // 2-3.
    projectTestFileCount_ = QuelboProjectStructure::scan(projectURL_.toLocalFile()).testFileCount;
    projectSettingsModel_->refreshToolbarRunConfigurations();
    // 4-5. Loads still running will not overwrite what follows.
    gitModel_.invalidateStatus();
    if (QFileInfo::exists(projectURL_.toLocalFile() + QStringLiteral("/.git")))
        gitModel_.refreshStatus();
}

QuelboProjectSettingsModel::Hooks QuelboWorkspaceModel::projectSettingsHooks()
{
    QuelboProjectSettingsModel::Hooks hooks;
    hooks.selectedPythonFile = [this] {
        return documentsModel_->isSelectedFilePython() ? documents().selectedFileURL : std::nullopt;
    };
    hooks.settingsApplied = [this] { helperStatus_.refreshDependentState(); };
    return hooks;
}

QuelboNavigationModel::Hooks QuelboWorkspaceModel::navigationHooks()
{
    QuelboNavigationModel::Hooks hooks;
    hooks.selectedFile = [this] { return documents().selectedFileURL; };
    hooks.caret = [this] { return editor().editorStatus; };
    hooks.openFile = [this](const QUrl &fileURL, qint64 line, qint64 column) {
        documentsModel_->openWithoutHistory(fileURL, line, column);
    };
    return hooks;
}

QuelboDocumentsModel::Hooks QuelboWorkspaceModel::documentsHooks()
{
    QuelboDocumentsModel::Hooks hooks;
    hooks.autoSave = services_.autoSave;
    hooks.showError = [this](const QString &message) { setErrorMessage(message); };
    hooks.showStatus = [this](const QString &status) { editorActions_->setStatus(status); };
    hooks.saved = [this](const QUrl &fileURL) {
        savedFileAnalysis_->schedule(fileURL);
        refreshProjectTree();
    };
    hooks.refreshProjectTree = [this] { refreshProjectTree(); };
    hooks.clipboardChanged = [this] { Q_EMIT clipboardChanged(); };
    hooks.moveBookmarks = [this](const QUrl &from, const QUrl &to) { bookmarksModel_->moveBookmarks(from, to); };
    return hooks;
}
