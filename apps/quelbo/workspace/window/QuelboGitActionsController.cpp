/*
 * Fills the Git menu from the current repository, branch and helper state, and carries out what
 * its items ask for. fill() picks one of several menu shapes, and each item calls a method here
 * that checks its own conditions again, because the state can change between filling and clicking.
 * Operations on the repository go to the Git controller, while panels, messages and the helper
 * setup go through the window's models. Branch operations, fetch and pull first pass
 * branchGuard(), which depends on the helper's version.
 */
#include "QuelboGitActionsController.h"

#include "apps/quelbo/workspace/chrome/QuelboFilterMenu.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"


#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/feature_host/QuelboWindowDocuments.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QVersionNumber>

namespace {

const QString kSaveFirst = QStringLiteral("Save the active file before changing the Git working tree.");


} // namespace

// The three Git pointers are taken from references and so start out non-null, yet the methods test
// them before use and do nothing, or offer less, when one is null.
QuelboGitActionsController::QuelboGitActionsController(Models models, QObject *parent)
    : QObject(parent)
    , window_(models.window)
    , layout_(models.layout)
    , gitModel_(&models.window.git)
    , git_(&models.git)
    , workingTree_(&models.workingTree)
{
}

QuelboGitController *QuelboGitActionsController::gitController() const
{
    return git_.data();
}

bool QuelboGitActionsController::hasRepository() const
{
    // Looks for a .git folder directly inside the project folder. A .git that is a plain file, or
    // a repository whose root lies above the project, counts as none, and the menu then offers to
    // create one.
    return gitModel_ && QFileInfo(QDir(window_.project.projectURL().toLocalFile()).filePath(QStringLiteral(".git"))).isDir();
}

bool QuelboGitActionsController::supportsBranchOperations(bool helperAvailable, const std::optional<QString> &helperVersion)
{
    if (!helperAvailable || !helperVersion)
        return false;
    const QVersionNumber version = QVersionNumber::fromString(*helperVersion);
    // Segments compare as numbers, not as text: 0.4.9 is too old, while 0.5.0 and 0.10.1 pass.
    // Text that does not begin with a number parses to a null version and is refused.
    return !version.isNull() && version >= QVersionNumber(0, 5, 0);
}

QStringList QuelboGitActionsController::itemTitles() const
{
    QMenu menu;
    // Fills a throwaway menu, so the titles are those a real one would get at this moment. The
    // cast is needed because fill() is not const, though it changes just the menu it is given.
    // Separators come back as empty strings, and a submenu gives its own title without its
    // entries.
    const_cast<QuelboGitActionsController *>(this)->fill(&menu);
    QStringList titles;
    for (QAction *action : menu.actions())
        titles << (action->isSeparator() ? QString() : action->text());
    return titles;
}

void QuelboGitActionsController::fill(QMenu *menu)
{
    // The menu is rebuilt from scratch, so it can be filled again without doubling its items. It
    // shows the state at the time of the call and does not follow later changes.
    menu->clear();
    if (!gitModel_)
        return;
    const auto &git = window_.git.state();
    // While an operation runs, creating a repository, switching, merging, adding a branch and
    // pushing are greyed out.
    const bool busy = git.gitOperationInProgress;
    if (!hasRepository()) {
        menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("plus.circle"), menu), QStringLiteral("Create Local Git Repository\u2026"), this,
                        [this] { createRepository(); })
            ->setEnabled(!busy);
        return;
    }
    auto *s = gitController();
    if (supportsBranchOperations(window_.helper.state().helperAvailable, window_.helper.state().helperVersion)) {
        // Without a controller the list is empty, and both branch submenus are still added but
        // have no entries.
        const auto branches = s ? s->gitBranches() : QList<QuelboGitController::GitBranch>();
        // Typing narrows the branch lists, Home and End go to their ends.
        QMenu *switching = new QuelboFilterMenu(QStringLiteral("Switch Branch"), menu);
        switching->setIcon(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.left.arrow.right"), menu));
        menu->addMenu(switching);
        // Local branches are added in a first pass and remote ones in a second, below a separator.
        // A list of main, origin/main, topic shows as main, topic, separator, origin/main.
        bool anyRemote = false;
        for (const auto &branch : branches) {
            if (branch.isRemote) {
                anyRemote = true;
                continue;
            }
            QAction *item = switching->addAction(
                QuelboWindowIconButton::menuIcon(branch.isCurrent ? QuelboIcon("checkmark") : QuelboIcon("arrow.triangle.branch"), menu), branch.name,
                this, [this, branch] {
                    // The controller is looked up at the click, not kept from the filling. The
                    // branch is captured by value because the list it came from is gone once
                    // fill() returns.
                    if (auto *sv = gitController())
                        sv->switchGitBranch(branch);
                });
            // The current branch stays in the list with its checkmark but cannot be chosen.
            item->setEnabled(!branch.isCurrent && !busy);
        }
        if (anyRemote) {
            switching->addSeparator();
            for (const auto &branch : branches)
                if (branch.isRemote)
                    switching->addAction(branch.name, this, [this, branch] {
                        if (auto *sv = gitController())
                            sv->switchGitBranch(branch);
                    })->setEnabled(!busy);
        }
        QMenu *merging = new QuelboFilterMenu(QStringLiteral("Merge Branch"), menu);
        merging->setIcon(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.triangle.merge"), menu));
        menu->addMenu(merging);
        // Local and remote branches are listed together in the order they came; the current one is
        // left out, since it is what gets merged into.
        for (const auto &branch : branches)
            if (!branch.isCurrent)
                merging->addAction(branch.name, this, [this, branch] {
                    if (auto *sv = gitController())
                        sv->mergeGitBranch(branch);
                })->setEnabled(!busy);
        menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("plus"), menu), QStringLiteral("New Branch\u2026"), this, [this] { newBranch(); })
            ->setEnabled(!busy);
        menu->addSeparator();
        menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.down.circle"), menu), QStringLiteral("Fetch"), this, [this] { fetch(); });
        menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.down"), menu), QStringLiteral("Pull"), this, [this] { pull(false); });
        menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.triangle.swap"), menu), QStringLiteral("Pull with Rebase"), this,
                        [this] { pull(true); });
        // The abort item exists just while the working tree reports a conflict operation, and its
        // title depends on which one.
        if (const auto conflict = workingTree_ ? workingTree_->gitConflictOperation() : std::nullopt)
            menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("xmark.circle"), menu),
                            QuelboGitConflict::abortTitle(*conflict),
                            this, [this] { abortConflict(); });
        menu->addSeparator();
    } else {
        menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.down.app"), menu), QStringLiteral("Update Helper for Branches and Pull\u2026"), this,
                        [this] { updateHelperForBranches(); });
        menu->addSeparator();
    }
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.triangle.branch"), menu), QStringLiteral("Working Tree\u2026"), this,
                    [this] { showWorkingTree(); });
    // Commit opens the same panel as Working Tree.
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("checkmark.circle"), menu), QStringLiteral("Commit\u2026"), this,
                    [this] { showWorkingTree(); });
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("clock.arrow.circlepath"), menu), QStringLiteral("Git Log"), this, [this] { showGitLog(); });
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("doc.on.doc"), menu), QStringLiteral("Copy Repository URL"), this,
                    [this] { copyRepositoryURL(); })
        ->setEnabled(git.gitRemoteURL.has_value());
    menu->addSeparator();
    // From a detached HEAD there is nothing to push; the item says why.
    if (git.gitHeadDetached)
        menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.up"), menu),
                        QStringLiteral("Push: HEAD is not on a branch"))
            ->setEnabled(false);
    else
        menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.up"), menu), QStringLiteral("Push\u2026"), this, [this] { push(); })
            ->setEnabled(!busy);
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.clockwise"), menu), QStringLiteral("Refresh Git Status"), this,
                    [this] { refreshStatus(); });
}

bool QuelboGitActionsController::branchGuard()
{
    // True is returned just when there is a controller and it accepts the helper. Callers rely on
    // this and use gitController() after the guard without testing it for null.
    if (auto *s = gitController())
        return s->ensureHelperSupportsBranchOperations();
    // Without the Git controller there is nothing that could run the operation.
    updateHelperForBranches();
    return false;
}

bool QuelboGitActionsController::saveFirst()
{
    // Looks at the selected document alone; other documents with unsaved changes do not hold up
    // the operation.
    if (!window_.documents.selectedDocumentDirty())
        return true;
    window_.documents.showError(kSaveFirst);
    return false;
}

void QuelboGitActionsController::createRepository()
{
    // Does not go through branchGuard(), so it is offered whatever the helper's version.
    if (auto *s = gitController())
        s->runGitOperation(QuelboGitController::GitOperation::initialize);
}

void QuelboGitActionsController::newBranch()
{
    if (!gitModel_ || !branchGuard())
        return;
    // The name is emptied before the prompt is presented, so that one left from an earlier time
    // does not show up in it.
    gitController()->setNewGitBranchName(QString());
    gitController()->setGitBranchCreationPresented(true);
}

void QuelboGitActionsController::fetch()
{
    if (gitModel_ && branchGuard())
        gitController()->runGitOperation(QuelboGitController::GitOperation::fetch);
}

void QuelboGitActionsController::pull(bool rebase)
{
    // The order matters: an unsuitable helper is dealt with first, and the message about saving
    // appears just when the pull could otherwise run.
    if (!gitModel_ || !branchGuard() || !saveFirst())
        return;
    gitController()->runGitOperation(rebase ? QuelboGitController::GitOperation::pullWithRebase
                                  : QuelboGitController::GitOperation::pull);
}

void QuelboGitActionsController::abortConflict()
{
    if (!gitModel_ || !branchGuard())
        return;
    // Read again here, because the merge or rebase may have ended since the menu was filled; then
    // there is nothing to abort.
    const auto conflict = workingTree_ ? workingTree_->gitConflictOperation() : std::nullopt;
    if (!conflict)
        return;
    // Any conflict operation other than a merge is aborted as a rebase, so a further kind would
    // need its own case here.
    gitController()->runGitOperation(*conflict == QuelboGitConflictOperation::merge ? QuelboGitController::GitOperation::abortMerge
                                                                         : QuelboGitController::GitOperation::abortRebase);
}

void QuelboGitActionsController::showWorkingTree()
{
    if (gitModel_)
        window_.showCommitPanel();
}

void QuelboGitActionsController::showGitLog()
{
    if (!gitModel_)
        return;
    // Asks for fresh status as well as docking the log panel.
    gitModel_->refreshStatus();
    layout_.dockPanel(QuelboResultsSurface::gitLog);
}

void QuelboGitActionsController::copyRepositoryURL()
{
    // The menu greys the item out without a remote, but the URL may have gone since, and reading
    // an empty optional is undefined.
    if (!gitModel_ || !gitModel_->state().gitRemoteURL)
        return;
    QGuiApplication::clipboard()->setText(*gitModel_->state().gitRemoteURL);
    gitModel_->setStatusLine(QStringLiteral("Repository URL copied"));
}

void QuelboGitActionsController::push()
{
    // Push needs no branch support from the helper, which is why fill() adds it in both the full
    // menu and the one that offers the update.
    if (auto *s = gitController())
        s->runGitOperation(QuelboGitController::GitOperation::push);
}

void QuelboGitActionsController::refreshStatus()
{
    if (gitModel_)
        gitModel_->refreshStatus();
}

void QuelboGitActionsController::updateHelperForBranches()
{
    // This version has to match the minimum in supportsBranchOperations(). If just one is raised,
    // the setup could ask for a helper that the menu still finds too old.
    if (gitModel_)
        window_.helper.presentSetup(QStringLiteral("0.5.0"));
}
