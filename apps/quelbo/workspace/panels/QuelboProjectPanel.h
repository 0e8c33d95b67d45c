#pragma once

#include "QuelboProjectGit.h"
#include "QuelboProjectTreeRows.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

class QuelboGitController;
class QuelboGitWorkingTreeController;
class QuelboWorkspaceModel;

class QMenu;
class QStackedLayout;
class QuelboActionEmptyState;
class QuelboPanelListView;
struct QuelboProjectRow;

// The project tree of a project window: the project folder's files and
// folders as an indented list, folders opened on demand, a click opening a
// file in the editor, and each item's context menu with its dialogs. Only
// view state lives here (open folders, contents it listed itself, the
// dialog up); the tree, the selection, the search text and every file
// operation belong to the model.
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

    // What the tree shows and acts on: the workspace's project tree, open
    // file, layout and file operations, and Git's view of the working tree
    // for the badges and the Git submenu.
    struct Models {
        QuelboWorkspaceModel &workspace;
        QuelboGitWorkingTreeController &workingTree;
        QuelboGitController &git;
    };

    explicit QuelboProjectPanel(Models models, QWidget *parent = nullptr);
    ~QuelboProjectPanel() override;

    const QList<QuelboProjectTreeRow> &rows() const { return rows_; }
    QuelboPanelListView *list() const { return list_; }
    QuelboActionEmptyState *emptyState() const { return emptyState_; }
    const QHash<QString, bool> &openState() const { return openState_; }
    const QHash<QString, QList<QuelboFileNode>> &lazyChildren() const { return lazyChildren_; }

    bool isSelected(const QuelboFileNode &node) const;
    // What a click on a row does: a folder opens or closes (listing it once),
    // a file opens in the editor once unsaved changes are resolved.
    void activate(const QuelboFileNode &node, bool isOpen);

    // The context menu of a row's item, built afresh from the model.
    QMenu *contextMenu(const QuelboFileNode &node, QWidget *parent);
    void presentDialog(const ProjectDialog &dialog);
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
    void rootsDidChange();
    void childrenDidLoad(const QUrl &folder);
    void showEmptyState(bool searching);
    QuelboProjectRow rowView(const QuelboProjectTreeRow &item) const;
    void paintRow(QPainter &painter, const QRect &rect, int row, bool hovered) const;
    QString rowTooltip(int row) const;
    QString rowAccessibleText(int row) const;
    void addGitMenu(QMenu *menu, const QuelboFileNode &node);
    void showDialogWindow();

    Models models_;
    QHash<QString, bool> openState_;
    QHash<QString, QList<QuelboFileNode>> lazyChildren_;
    QSet<QString> lazyRequested_;
    std::optional<ProjectDialog> projectDialog_;
    QString projectDialogName_;
    QPointer<QDialog> dialogWindow_;

    QList<QuelboProjectTreeRow> rows_;
    QList<GitChange> gitChanges_;
    QString selectedKey_;
    bool dirty_ = false;
    QuelboChromeColors listedInk_;
    qint64 collapseToken_ = 0;
    QStackedLayout *stack_;
    QuelboPanelListView *list_;
    QuelboActionEmptyState *emptyState_ = nullptr;
    QString emptyMessage_;
};
