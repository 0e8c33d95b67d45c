// Re-reading the project folder (tree, scan, run configurations, Git), and
// what the project settings ask of the window.
#include "QuelboWorkspaceModel.h"

#include "QuelboDocumentsFileOperationsHost.h"
#include "QuelboProjectDiskWatcher.h"
#include "apps/quelbo/project/QuelboProjectVenvWatcher.h"
#include "apps/quelbo/feature_host/QuelboWorkspaceEnvironmentOperations.h"
#include "QuelboProjectFileOperations.h"
#include "QuelboProjectTree.h"
#include "QuelboSavedFileAnalysis.h"

#include "apps/quelbo/project/QuelboProjectDetectors.h"
#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QDateTime>
#include <QFileInfo>

#include <functional>

namespace {

// The dependency manifests at the project's root as they stand on disk:
// which there are, and when each was last written.
QStringList manifestStamp(const QString &root)
{
    const auto m = QuelboProjectDetectors::DependencyManifests::lookUp(root);
    QStringList paths = m.requirementFilePaths;
    for (const auto &path : {m.pyprojectPath, m.requirementsPath, m.setupPyPath, m.setupCfgPath, m.pipfilePath, m.pixiPath,
                             m.condaPath})
        if (path && !paths.contains(*path))
            paths << *path;
    paths.sort();
    QStringList stamp;
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        stamp << path + u'\t' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'\t' + QString::number(info.size());
    }
    return stamp;
}

} // namespace

void QuelboWorkspaceModel::readEnvironmentAgain()
{
    // The window's own operations read it again when they end.
    if (services_.environment && helperStatus_.state().helperAvailable) {
        if (!services_.environment->changesEnvironment())
            services_.environment->refreshPackages();
        return;
    }
    helperStatus_.refreshDependentState();
}

void QuelboWorkspaceModel::followManifests()
{
    // A manifest made, deleted or written anew (in a terminal, another
    // program, or saved here): what the project needs is judged again, so
    // the Tests and Run surfaces never ask for dependencies of a file that
    // is gone.
    QStringList stamp = manifestStamp(projectURL_.toLocalFile());
    if (stamp == manifestStamp_)
        return;
    manifestStamp_ = std::move(stamp);
    readEnvironmentAgain();
}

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
    // The window's own deletes and renames, and the disk's, end here.
    if (savedFileAnalysis_)
        savedFileAnalysis_->dropMissingFiles();
}

void QuelboWorkspaceModel::followTheDisk()
{
    diskWatcher_ = std::make_unique<QuelboProjectDiskWatcher>();
    connect(editorTabs_.get(), &QuelboEditorTabsModel::tabsChanged, this,
            [this] {
                if (diskWatcher_)
                    diskWatcher_->watchFiles(editorTabs_->openFiles());
            });
    diskWatcher_->watchFiles(editorTabs_->openFiles());
    connect(projectTree_.get(), &QuelboProjectTree::rootsChanged, this, &QuelboWorkspaceModel::followListedFolders);
    connect(projectTree_.get(), &QuelboProjectTree::childrenLoaded, this, &QuelboWorkspaceModel::followListedFolders);
    connect(diskWatcher_.get(), &QuelboProjectDiskWatcher::filesChanged, this, [this](const QStringList &paths) {
        QList<QUrl> files;
        for (const QString &path : paths)
            files.append(QUrl::fromLocalFile(path));
        documentSaving_->filesChangedOnDisk(files);
        savedFileAnalysis_->dropMissingFiles();
        // The other open files' problems follow their new text (the selected
        // one's follow its reload).
        for (const QUrl &file : std::as_const(files))
            if (!editorTabs_->isSelected(file) && QFileInfo(file.toLocalFile()).isFile())
                savedFileAnalysis_->schedule(file);
    });
    manifestStamp_ = manifestStamp(projectURL_.toLocalFile());
    connect(diskWatcher_.get(), &QuelboProjectDiskWatcher::foldersChanged, this, [this] {
        refreshProjectTree();
        followManifests();
    });
    // A .venv made or deleted outside the window's own operations (a
    // terminal, another program): the environment is read again, so the
    // status line and the packages never describe one that is gone.
    venvWatcher_ = std::make_unique<QuelboProjectVenvWatcher>(projectURL_.toLocalFile());
    connect(venvWatcher_.get(), &QuelboProjectVenvWatcher::changed, this, [this] {
        if (services_.environment && helperStatus_.state().helperAvailable)
            readEnvironmentAgain();
    });
}

void QuelboWorkspaceModel::followListedFolders()
{
    if (!diskWatcher_)
        return;
    QSet<QString> folders;
    QSet<QString> pythonFiles;
    const std::function<void(const QList<QuelboFileNode> &)> walk = [&](const QList<QuelboFileNode> &nodes) {
        for (const QuelboFileNode &node : nodes) {
            if (!node.isDirectory) {
                if (node.url.path().endsWith(QLatin1String(".py")))
                    pythonFiles.insert(node.id());
                continue;
            }
            const auto children = node.children ? node.children : projectTree_->loadedChildren(node.url);
            if (!children)
                continue;
            folders.insert(node.id());
            walk(*children);
        }
    };
    walk(projectTree_->roots());
    diskWatcher_->watchFolders(QStringList(folders.begin(), folders.end()));
    // A Python file another program made in a listed folder is checked as a
    // saved one is, so its problems show without a save.
    for (const QString &file : pythonFiles - listedPythonFiles_) {
        const int slash = int(file.lastIndexOf(u'/'));
        if (listedFolders_.contains(file.left(slash)))
            savedFileAnalysis_->schedule(QUrl::fromLocalFile(file));
    }
    listedFolders_ = folders;
    listedPythonFiles_ = pythonFiles;
}

QuelboProjectSettingsModel::Hooks QuelboWorkspaceModel::projectSettingsHooks()
{
    QuelboProjectSettingsModel::Hooks hooks;
    hooks.selectedPythonFile = [this] {
        return editorTabs_->isSelectedFilePython() ? editorTabs_->selectedFileURL() : std::nullopt;
    };
    hooks.settingsApplied = [this] { helperStatus_.refreshDependentState(); };
    return hooks;
}

QuelboNavigationModel::Hooks QuelboWorkspaceModel::navigationHooks()
{
    QuelboNavigationModel::Hooks hooks;
    hooks.selectedFile = [this] { return editorTabs_->selectedFileURL(); };
    hooks.caret = [this] { return documentState_->editorStatus(); };
    hooks.openFile = [this](const QUrl &fileURL, qint64 line, qint64 column) {
        editorTabs_->openWithoutHistory(fileURL, line, column);
    };
    return hooks;
}

void QuelboWorkspaceModel::makeDocuments()
{
    const auto showError = [this](const QString &message) { setErrorMessage(message); };
    documentState_ = std::make_unique<QuelboDocumentStateModel>(
        projectURL_, *editorBridge_, toolResults_,
        QuelboDocumentStateModel::Hooks{[this] { return editorTabs_ ? editorTabs_->selectedFileURL() : std::nullopt; }});
    QuelboEditorTabsModel::Hooks tabsHooks;
    tabsHooks.autoSave = services_.autoSave;
    tabsHooks.showError = showError;
    tabsHooks.saveThenContinue = [this](QuelboEditorTabsModel::Continuation done) {
        documentSaving_->saveThenContinue(std::move(done));
    };
    editorTabs_ = std::make_unique<QuelboEditorTabsModel>(
        projectURL_, QuelboEditorTabsModel::Parts{*editorBridge_, *navigationModel_, gitModel_, *documentState_},
        std::move(tabsHooks));
    documentSaving_ = std::make_unique<QuelboDocumentSavingModel>(
        projectURL_,
        QuelboDocumentSavingModel::Parts{*editorBridge_, *localHistoryStore_, gitModel_, *editorTabs_, *documentState_},
        QuelboDocumentSavingModel::Hooks{showError, [this](const QString &status) { editorActions_->setStatus(status); }});
    // A written file's analysis and the tree follow.
    connect(documentSaving_.get(), &QuelboDocumentSavingModel::saved, this, [this](const QUrl &fileURL) {
        savedFileAnalysis_->schedule(fileURL);
        refreshProjectTree();
    });
    QuelboDocumentsFileOperationsHost::Hooks hostHooks;
    hostHooks.showError = showError;
    hostHooks.refreshProjectTree = [this] { refreshProjectTree(); };
    hostHooks.clipboardChanged = [this] { Q_EMIT clipboardChanged(); };
    hostHooks.moveBookmarks = [this](const QUrl &from, const QUrl &to) { bookmarksModel_->moveBookmarks(from, to); };
    fileOperationsHost_ = std::make_unique<QuelboDocumentsFileOperationsHost>(
        projectURL_, *editorBridge_, *editorTabs_, *documentState_, *documentSaving_, std::move(hostHooks));
    fileOperations_ = std::make_unique<QuelboProjectFileOperations>(*fileOperationsHost_);
}
