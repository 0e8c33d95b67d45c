#pragma once

#include "apps/quelbo/vcs/model/QuelboGitWindow.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QPointer>

#include <optional>

class QMenu;
class QuelboGitController;
class QuelboGitModel;
class QuelboGitWorkingTreeController;
class QuelboLayoutModel;

// The Git actions of a project window, one controller for the toolbar's Git
// menu and the menu bar's: which items a repository offers for the Helper
// at hand, and what each does (the branch guard, the save-first rule, the
// status texts). The operations themselves are the model's.
class QuelboGitActionsController : public QObject {
    Q_OBJECT
public:
    struct Models {
        // What the Git controllers see of the window: its project folder,
        // the selected document's unsaved edits and the error alert, the
        // Git model, the Helper status and the commit panel.
        QuelboGitWindow window;
        // Where the Git log is docked.
        QuelboLayoutModel &layout;
        QuelboGitController &git;
        QuelboGitWorkingTreeController &workingTree;
    };

    explicit QuelboGitActionsController(Models models, QObject *parent = nullptr);

    // Whether the project folder holds a ".git" folder, tested each time.
    bool hasRepository() const;
    // Whether the Helper's version, compared numerically, is at least 0.5.0.
    static bool supportsBranchOperations(bool helperAvailable, const std::optional<QString> &helperVersion);
    // The menu's items in order (titles, a divider as an empty text), for
    // the state at hand.
    QStringList itemTitles() const;

    // Fills a menu with the items for the state at hand.
    void fill(QMenu *menu);

    // The items' actions.
    void createRepository();
    void newBranch();
    void fetch();
    void pull(bool rebase);
    void abortConflict();
    void showWorkingTree();
    void showGitLog();
    void copyRepositoryURL();
    void push();
    void refreshStatus();
    void updateHelperForBranches();

private:
    bool branchGuard();
    bool saveFirst();
    QuelboGitController *gitController() const;

    // Used only while the Git model lives: the window's other models go
    // with it.
    QuelboGitWindow window_;
    QuelboLayoutModel &layout_;
    QPointer<QuelboGitModel> gitModel_;
    QPointer<QuelboGitController> git_;
    QPointer<QuelboGitWorkingTreeController> workingTree_;
};
