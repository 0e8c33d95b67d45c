#pragma once

#include "QuelboProjectGit.h"

#include "apps/quelbo/workspace/model/QuelboFileNode.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

class QuelboGitController;
class QuelboGitWorkingTreeController;
class QuelboDocumentSavingModel;
class QuelboDocumentStateModel;
class QuelboEditorTabsModel;
class QuelboGitModel;
class QuelboLayoutModel;
class QuelboProjectFileOperations;
class QuelboProjectTree;

class QMenu;
class QStackedLayout;
class QuelboActionEmptyState;
class QuelboProjectTreeModel;
class QuelboProjectTreeView;
class QAbstractProxyModel;
struct QuelboProjectRow;

// The project tree of a project window: the project folder's files and
// folders in a tree view over the project tree model, folders opened on
// demand, a click or Return opening a file in the editor, and each item's
// context menu with its dialogs. Only view state lives here (the folders
// opened or closed by hand, the dialog up); the tree, the open file, the
// search text and every file operation belong to the models.
class QuelboProjectPanel : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // The dialogs of the context menu, each with what it acts on.
    struct ProjectDialog {
        enum class Kind { newPythonFile, newFile, newFolder, rename, remove, discardGit };
        Kind kind = Kind::newFile;
        QUrl url;                 // the target folder, or the item
        std::optional<GitChange> change; // discardGit
    };

    // What the tree shows and acts on: the window's project tree, open
    // file, layout and file operations, and Git's view of the working tree
    // for the badges and the Git submenu.
    struct Models {
        QUrl projectURL;
        QuelboProjectTree &tree;
        QuelboEditorTabsModel &tabs;
        QuelboDocumentStateModel &documents;
        QuelboDocumentSavingModel &saving;
        // The collapse-all requests, and the commit panel.
        QuelboLayoutModel &layout;
        // The paths chosen for the next commit, and the Git status.
        QuelboGitModel &gitModel;
        // Creating, renaming, moving and deleting items, and their clipboard.
        QuelboProjectFileOperations &fileOperations;
        // Lists the project's folders again from disk.
        std::function<void()> reloadTree;
        // Tells `receiver` of every cut or copied item and emptied clipboard.
        std::function<void(QObject *receiver, std::function<void()> changed)> observeClipboard;
        QuelboGitWorkingTreeController &workingTree;
        QuelboGitController &git;
    };

    explicit QuelboProjectPanel(Models models, QWidget *parent = nullptr);
    ~QuelboProjectPanel() override;

    QuelboProjectTreeView *tree() const { return view_; }
    QuelboProjectTreeModel *treeModel() const { return model_; }
    QuelboActionEmptyState *emptyState() const { return emptyState_; }
    // The folders opened or closed by hand, by path key.
    const QHash<QString, bool> &openState() const { return openState_; }
    // The file or folder of one of the view's rows; none for an "Empty" row.
    std::optional<QuelboFileNode> nodeAt(const QModelIndex &viewIndex) const;
    // The view's row of a file or folder; invalid when not in the tree.
    QModelIndex viewIndexOf(const QUrl &url) const;

    // Whether the node is the file open in the editor.
    bool isSelected(const QuelboFileNode &node) const;
    // What activating a row does: a folder opens or closes (listed the
    // first time), a file opens in the editor once unsaved changes are resolved.
    void activate(const QModelIndex &viewIndex);

    // The context menu of a row's item, built afresh from the model.
    QMenu *contextMenu(const QuelboFileNode &node, QWidget *parent);
    void presentDialog(const ProjectDialog &dialog);
    // The panel's "New": the name first, in the project folder, as every
    // other New command asks it (invoked by name from the panel's bar).
    Q_INVOKABLE void askForNewPythonFile();
    const std::optional<ProjectDialog> &projectDialog() const { return projectDialog_; }
    QString projectDialogName() const { return projectDialogName_; }
    void setProjectDialogName(const QString &name) { projectDialogName_ = name; }
    // The dialog's buttons: the confirming one, or any other (which only closes it).
    void confirmDialog();
    void closeDialog();
    QDialog *dialogWindow() const { return dialogWindow_; }

    // Shows the item in the file manager (its folder opened when none answers).
    static void revealInFileManager(const QUrl &url);

protected:
    void refresh() override;

private:
    class Delegate;
    class Rows;
    friend class Delegate;
    friend class Rows;

    void showEmptyState(bool searching);
    QuelboProjectRow rowView(const QModelIndex &viewIndex) const;
    // Opens and closes the folders under `parent` (recursively) by their
    // state set by hand, else open when searching and carrying matches, else
    // the project folder alone.
    void applyOpenState(const QModelIndex &parent, int first, int last);
    void applyOpenState();
    void followOpenFile(bool scroll);
    void addGitMenu(QMenu *menu, const QuelboFileNode &node);
    void showDialogWindow();

    Models models_;
    QHash<QString, bool> openState_;
    bool applyingOpenState_ = false;
    std::optional<ProjectDialog> projectDialog_;
    QString projectDialogName_;
    QPointer<QDialog> dialogWindow_;

    QList<GitChange> gitChanges_;
    QString selectedKey_;
    bool dirty_ = false;
    QuelboChromeColors listedInk_;
    bool searching_ = false;
    qint64 collapseToken_ = 0;
    QStackedLayout *stack_;
    QuelboProjectTreeModel *model_;
    Rows *rows_;
    Delegate *delegate_;
    QuelboProjectTreeView *view_;
    QuelboActionEmptyState *emptyState_ = nullptr;
    QString emptyMessage_;
};
