// Git operations that change the repository: one at a time through the
// runner, each with a progress sentence, its own result or failure
// sentence, and on request a reload of the editor, tree and status after.
// Also the status load with the branches and history after it, a commit's
// diff, and the reload of a file that Git changed.
#include "QuelboGitController.h"
#include "QuelboGitRepositoryWatcher.h"
#include "QuelboGitWorkingTreeController.h"
#include "QuelboVcsModelLogging.h"
#include "apps/quelbo/vcs/QuelboGitStatusRules.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"
#include "QuelboGitModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/feature_host/QuelboWindowDocuments.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "libs/helper_protocol/QuelboHelperGitRefs.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>

using QuelboGitStatusRules::lastPathComponent;

namespace {

// Existence is enough, because .git is a folder in a plain clone but a file in a linked worktree
// or a submodule. The project folder itself is looked at, not its parents.
bool holdsGitEntry(const QUrl &project) { return QFileInfo::exists(project.toLocalFile() + QStringLiteral("/.git")); }

// Two URLs name the same file here when their standardized paths are equal. The key also serves as
// the path to read or test on disk in takeDiskTextAsSaved and discardGitChanges.
QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

// With no file on the left the answer is false, so callers can pass the selected file without
// testing it first.
bool sameFile(const std::optional<QUrl> &a, const QUrl &b) { return a && keyOf(*a) == keyOf(b); }

const QString unsavedRefusal = QStringLiteral("Save the active file before changing the Git working tree.");

} // namespace

// The base class is initialized before the members, so window.project is read before the window is
// moved into window_. The watcher is built last with projectURL(), which needs the base, and is
// owned by this object as its parent.
QuelboGitController::QuelboGitController(QuelboGitWindow window, QuelboGitWorkingTreeController &workingTree,
                                         QObject *parent)
    : QuelboHelperBackedController(window.project, parent)
    , window_(std::move(window))
    , workingTree_(workingTree)
    , watcher_(new QuelboGitRepositoryWatcher(projectURL(), this))
{
    connect(watcher_, &QuelboGitRepositoryWatcher::changed, this, [this] {
        // An operation of the window's own reloads what it changed when it ends.
        if (window_.git.state().gitOperationInProgress)
            return;
        // The mark outlasts this call: the next status load that reads a repository takes it in
        // reloadGitStatus and brings the shown diff up to date as well.
        repositoryChangedOutside_ = true;
        window_.git.refreshStatus();
    });
}

// Compares the diff on show with the changes of the last status load, so it has to run after that
// load. The diff is then either hidden or loaded again under the same path.
void QuelboGitController::followShownDiff()
{
    const auto &shown = window_.git.state().gitWorkingTreeDiffState;
    const auto *diff = shown.as<QuelboGitWorkingTreeDiff>();
    if (!diff)
        return;
    const auto change = QuelboGitStatusRules::gitChangeForPath(workingTree_.state().gitChanges, diff->path);
    // A change found under any other path does not count: the diff on show belongs to exactly this
    // one, so it is hidden as if there were no change.
    if (!change || change->path != diff->path) {
        // Committed, discarded or reset: there is no diff left to show.
        window_.git.hideWorkingTreeDiff();
        return;
    }
    const bool isNewFile = change->status.contains(u'?') || change->status.contains(u'A');
    workingTree_.loadWorkingTreeDiff(diff->fileURL, change->path, isNewFile, change->originalPath.value_or(change->path));
}

// ---- Status, branches and history ----------------------------------------------------------

void QuelboGitController::reloadGitStatus(std::function<void()> finished)
{
    // The callback runs after all three outcomes, failure included. It does not wait for the
    // history and branches, whose requests have merely been started by then.
    workingTree_.loadStatus([this, finished](QuelboGitWorkingTreeController::StatusLoad load) {
        switch (load) {
        case QuelboGitWorkingTreeController::StatusLoad::notARepository:
            // clearHistory leaves publishing to its caller, so the emptied history and branch list
            // go out in one publish below.
            clearHistory();
            state_.gitBranches.clear();
            publish();
            break;
        case QuelboGitWorkingTreeController::StatusLoad::read:
            loadGitHistory();
            refreshGitBranches();
            // The mark is read and lowered in one step. After a failed load it stays up, so the
            // next load that succeeds still follows the outside change.
            if (std::exchange(repositoryChangedOutside_, false))
                followShownDiff();
            break;
        case QuelboGitWorkingTreeController::StatusLoad::failed:
            // History and branches keep what they showed.
            break;
        }
        // A repository made or removed since, or a branch folder.
        watcher_->rearm();
        finished();
    });
}

// An empty list is published when the project has no .git entry, when the helper is too old to
// list branches and when the listing fails, so no branches of an earlier state stay on offer.
void QuelboGitController::refreshGitBranches()
{
    if (!holdsGitEntry(projectURL()) || !window_.helper.supportsBranchOperations()) {
        state_.gitBranches.clear();
        publish();
        return;
    }
    request(quelboVcsModelLog(), QStringLiteral("git branch"),
            [project = projectURL()](QuelboHelperClient &helper) { return helper.git().branches(project); },
            [this](const QuelboHelperClient::Result<QList<GitBranch>> &branches) {
                state_.gitBranches = branches ? *branches : QList<GitBranch>();
                // HEAD is read again only along with a list that arrived; after a failure the
                // model keeps what it knew of it.
                if (branches)
                    window_.git.readHead();
                publish();
            });
}

// ---- The runner ------------------------------------------------------------------------

void QuelboGitController::runGitOperation(const QString &progress, bool refreshAfter, OperationBody body)
{
    // When the model does not let the operation begin, the body never runs and the caller is not
    // told. A caller that changes state of its own beforehand has to test gitOperationInProgress
    // first, as createGitBranch does. Once begun, the body must call its callback on each way out,
    // since nothing else here reaches endOperation.
    if (!window_.git.beginOperation(progress))
        return;
    // The body usually answers later, from a helper request or a save. The window's models are
    // reached through this controller's own member, so each step first asks whether the controller
    // still exists.
    const QPointer<QuelboGitController> self(this);
    const auto finish = [self] {
        if (!self)
            return;
        self->window_.git.endOperation();
    };
    body([self, progress, refreshAfter, finish](std::optional<QString> failure) {
        if (!self)
            return;
        if (failure)
            self->window_.git.setStatusLine(*failure);
        // Without a reload the operation ends as soon as the body reports. A body that needs a new
        // status asks for it itself before calling back.
        if (!refreshAfter) {
            finish();
            return;
        }
        // What the operation said (git's words on success, its failure)
        // stays over the reload's summary, unless conflicts are to be resolved.
        const QString said = failure.value_or(self->window_.git.state().gitStatus);
        self->reloadAfterGitOperation([self, said, progress, finish] {
            if (self && said != progress && self->window_.git.state().gitConflictPaths.isEmpty())
                self->window_.git.setStatusLine(said);
            finish();
        });
    });
}

// Brings the window in line with a working tree that git may have rewritten: first the diff, tree
// and selected file, then the status. The operation counts as running until the status answers, so
// the watcher's signals are ignored up to then.
void QuelboGitController::reloadAfterGitOperation(std::function<void()> done)
{
    window_.git.hideWorkingTreeDiff();
    window_.documents.refreshProjectTree();
    if (const auto selected = window_.documents.selectedFileURL()) {
        if (QFileInfo::exists(selected->toLocalFile())) {
            // Unsaved text is not overwritten. The file is recorded as a conflict, which
            // reloadSelectedFileFromDisk settles in favour of the disk and
            // keepEditorChangesAfterGitChange in favour of the editor; both clear the record.
            if (window_.documents.selectedDocumentDirty()) {
                window_.git.setReloadConflict(*selected);
            } else {
                reloadSelectedFileFromDisk(*selected);
            }
        } else {
            // The operation removed the file, for instance by a switch to a branch without it.
            // Saving on close would write it back into the new working tree.
            window_.documents.closeFileWithoutSaving(*selected);
        }
    }
    request(quelboVcsModelLog(), QStringLiteral("git status"),
            [project = projectURL()](QuelboHelperClient &helper) { return helper.git().status(project); },
            [this, done](const QuelboHelperClient::Result<QList<GitChange>> &changes) {
                // A status that could not be read leaves the changes as they were. HEAD, history
                // and branches are asked for regardless, and the callback still runs, so the
                // operation ends.
                if (changes) {
                    workingTree_.applyGitStatus(*changes);
                    if (!window_.git.state().gitConflictPaths.isEmpty())
                        window_.showCommitPanel();
                }
                window_.git.readHead();
                loadGitHistory();
                refreshGitBranches();
                done();
            });
}

bool QuelboGitController::ensureHelperSupportsBranchOperations()
{
    // On refusal this opens the helper setup and writes the status line, so callers simply return.
    // They test it before refusedForUnsavedDocument in the same condition, and the short circuit
    // means that the user meets one refusal at a time.
    if (window_.helper.supportsBranchOperations())
        return true;
    window_.helper.presentSetup(QStringLiteral("0.5.0"));
    window_.git.setStatusLine(QStringLiteral("Update Quelbo Helper to 0.5.0 for branch and pull operations."));
    return false;
}

bool QuelboGitController::refusedForUnsavedDocument()
{
    // Asked before operations that may rewrite files in the working tree, because the editor's
    // unsaved text would then be based on a version no longer on disk. The error has been shown
    // when this returns true.
    if (!window_.documents.selectedDocumentDirty())
        return false;
    window_.documents.showError(unsavedRefusal);
    return true;
}

void QuelboGitController::runGitOperation(GitOperation operation)
{
    switch (operation) {
    case GitOperation::initialize:
        initializeGitRepository();
        break;
    case GitOperation::fetch:
        fetchGit();
        break;
    case GitOperation::pull:
        pullGit(false);
        break;
    case GitOperation::pullWithRebase:
        pullGit(true);
        break;
    case GitOperation::push:
        pushGit();
        break;
    // Both values take the same way: which operation is aborted comes from the conflict operation
    // the working tree controller holds, not from the value passed in.
    case GitOperation::abortMerge:
    case GitOperation::abortRebase:
        abortGitMergeOrRebase();
        break;
    }
}

// ---- Commit, push, fetch, pull ---------------------------------------------------------------

void QuelboGitController::commitGitChanges()
{
    // The refusals come before the runner starts, so no progress sentence appears for a commit
    // that will not be tried.
    if (!window_.git.state().gitConflictPaths.isEmpty()) {
        window_.git.setStatusLine(QStringLiteral("Resolve conflicts before committing"));
        return;
    }
    // A commit in the middle of a rebase lands on a detached HEAD and the
    // branch never moves: the rebase is finished by continuing it.
    if (workingTree_.gitConflictOperation() == QuelboGitConflictOperation::rebase) {
        window_.git.setStatusLine(
            QStringLiteral("A rebase is in progress: press Continue Rebase above to replay your commits and finish it."));
        return;
    }
    // Read once, so that the progress sentence and the request agree on whether this is an amend.
    const bool amend = window_.git.state().gitAmend;
    // A commit moves HEAD but leaves the files alone, so editor and tree need no reload. The
    // answer asks for the new status itself.
    runGitOperation(amend ? QStringLiteral("Amending commit\u2026") : QStringLiteral("Creating commit\u2026"), false,
                    [this, amend](auto done) {
        const QString message = window_.git.state().gitCommitMessage;
        // Nothing is staged for a commit that cannot be made.
        if (message.trimmed().isEmpty()) {
            done(QStringLiteral("Enter a commit message first."));
            return;
        }
        // The paths are fixed before the request is sent; a selection changed while git runs does
        // not alter this commit.
        const QStringList paths = QuelboGitStatusRules::gitCommitPaths(workingTree_.state().gitChanges, window_.git.state().selectedGitPaths);
        request(quelboVcsModelLog(), QStringLiteral("git commit"), [project = projectURL(), paths, message, amend](QuelboHelperClient &helper) {
            return helper.git().commitPaths(project, message, amend, paths);
        }, [this, done](const QuelboHelperClient::Result<QString> &output) {
            if (!output) {
                // The index may have been put back as it was: show it as it is.
                window_.git.refreshStatus();
                done(quelboExternalHelperErrorMessage(output.error()));
                return;
            }
            window_.git.finishCommit(output->trimmed());
            window_.git.refreshStatus();
            done(std::nullopt);
        });
    });
}

// The common shape of operations that answer with git's text. On failure the sentence goes to the
// runner and the extra step is left out. On success the status line is written first, then the
// extra step runs, then the runner is told, so a reload finds git's words already in place. Blank
// output from a fetch, for example, shows "Fetch completed".
void QuelboGitController::runGitTextOperation(const QString &what, const QString &progress, bool refreshAfter, GitTextRequest send,
                                              const QString &fallback, std::function<void()> after)
{
    runGitOperation(progress, refreshAfter, [this, what, send, fallback, after](auto done) {
        request(quelboVcsModelLog(), what, [send, project = projectURL()](QuelboHelperClient &helper) { return send(helper, project); },
                [this, done, fallback, after](const QuelboHelperClient::Result<QString> &output) {
            if (!output) {
                done(quelboExternalHelperErrorMessage(output.error()));
                return;
            }
            window_.git.setStatusLine(QuelboTextUtil::trimmedOrFallback(*output, fallback));
            // An empty function means there is no extra step; calling it untested would throw.
            if (after)
                after();
            done(std::nullopt);
        });
    });
}

QString QuelboGitController::detachedPushRefusal(const QString &branch)
{
    return QStringLiteral("HEAD is ") + branch + QStringLiteral(": switch to a branch, or create one, to push.");
}

void QuelboGitController::pushGit()
{
    // git would refuse it in words that do not say what to do.
    if (window_.git.state().gitHeadDetached) {
        window_.git.setStatusLine(detachedPushRefusal(window_.git.state().gitBranch));
        return;
    }
    // A push changes no file of the working tree, so it runs without a reload and without asking
    // about unsaved text. Of the window's lists, only the history is read again.
    runGitTextOperation(QStringLiteral("git push"), QStringLiteral("Pushing\u2026"), false,
                        [](QuelboHelperClient &helper, const QUrl &project) { return helper.git().push(project); },
                        QStringLiteral("Push completed"), [this] { loadGitHistory(); });
}

void QuelboGitController::fetchGit()
{
    // Fetching updates remote refs and leaves the files alone, so unsaved text is no obstacle. The
    // branch list and the status can differ afterwards and are read again.
    if (!ensureHelperSupportsBranchOperations())
        return;
    runGitTextOperation(QStringLiteral("git fetch"), QStringLiteral("Fetching\u2026"), false,
                        [](QuelboHelperClient &helper, const QUrl &project) { return helper.git().fetch(project); },
                        QStringLiteral("Fetch completed"), [this] {
                            refreshGitBranches();
                            window_.git.refreshStatus();
                        });
}

void QuelboGitController::pullGit(bool rebase)
{
    // Either form of pull can rewrite the file in the editor, hence the refusal over unsaved text
    // before anything runs.
    if (!ensureHelperSupportsBranchOperations() || refusedForUnsavedDocument())
        return;
    // No extra step is passed, since the reload after the operation already reads status, HEAD,
    // history and branches.
    runGitTextOperation(rebase ? QStringLiteral("git pull --rebase") : QStringLiteral("git pull"),
                        rebase ? QStringLiteral("Pulling with rebase\u2026") : QStringLiteral("Pulling\u2026"), true,
                        [rebase](QuelboHelperClient &helper, const QUrl &project) { return helper.git().pull(project, rebase); },
                        rebase ? QStringLiteral("Pull with rebase completed") : QStringLiteral("Pull completed"), {});
}

// ---- Branches, merges, conflicts ----------------------------------------------------------

void QuelboGitController::presentGitBranchCreation()
{
    if (!ensureHelperSupportsBranchOperations())
        return;
    // The name of an earlier prompt is dropped here and not on closing, so each opening starts
    // empty.
    state_.newGitBranchName.clear();
    state_.gitBranchCreationPresented = true;
    publish();
}

void QuelboGitController::setNewGitBranchName(const QString &name)
{
    state_.newGitBranchName = name;
    publish();
}

void QuelboGitController::setGitBranchCreationPresented(bool presented)
{
    // Closing leaves the typed name in the state; presentGitBranchCreation is what clears it.
    state_.gitBranchCreationPresented = presented;
    publish();
}

void QuelboGitController::createGitBranch()
{
    // Spaces around the name are dropped, so " topic " creates "topic". A name of spaces alone
    // does nothing and leaves the prompt as it is.
    const QString name = state_.newGitBranchName.trimmed();
    if (name.isEmpty() || !ensureHelperSupportsBranchOperations() || refusedForUnsavedDocument())
        return;
    // The runner would turn a second operation down as well, but by then the prompt would have
    // been closed. Returning here keeps the prompt and the typed name.
    if (window_.git.state().gitOperationInProgress)
        return;
    if (!QuelboHelperGitRefs::isValidBranchName(name)) {
        // The prompt stays open for a name git can take.
        window_.git.setStatusLine(QStringLiteral("Enter a valid branch name."));
        return;
    }
    // Closed and published before the operation starts, so the prompt is gone while the progress
    // sentence shows.
    state_.gitBranchCreationPresented = false;
    publish();
    runGitTextOperation(QStringLiteral("git branch"), QStringLiteral("Creating ") + name + QStringLiteral("\u2026"), true,
                        [name](QuelboHelperClient &helper, const QUrl &project) { return helper.git().createBranch(project, name); },
                        QStringLiteral("Created branch ") + name, {});
}

void QuelboGitController::switchGitBranch(const GitBranch &branch)
{
    // The current branch is tested first, so choosing it again neither asks for a newer helper nor
    // complains about unsaved text.
    if (branch.isCurrent || !ensureHelperSupportsBranchOperations() || refusedForUnsavedDocument())
        return;
    // The branch is captured by value: the list it came from can be replaced before the answer
    // arrives. The recorded conflicts are forgotten after the switch succeeds and before the
    // reload applies the new status.
    runGitTextOperation(QStringLiteral("git checkout"), QStringLiteral("Switching to ") + branch.name + QStringLiteral("\u2026"), true,
                        [branch](QuelboHelperClient &helper, const QUrl &project) { return helper.git().checkout(project, branch); },
                        QStringLiteral("Switched to ") + branch.name, [this] { workingTree_.forgetConflicts(); });
}

void QuelboGitController::mergeGitBranch(const GitBranch &branch)
{
    if (branch.isCurrent || !ensureHelperSupportsBranchOperations() || refusedForUnsavedDocument())
        return;
    // Uses the runner directly because the answer is more than text: a merge that stops at
    // conflicts arrives as a successful result with a list of files, not as an error.
    runGitOperation(QStringLiteral("Merging ") + branch.name + QStringLiteral("\u2026"), true, [this, branch](auto done) {
        request(quelboVcsModelLog(), QStringLiteral("git merge"),
                [project = projectURL(), branch](QuelboHelperClient &helper) { return helper.git().merge(project, branch); },
                [this, done](const QuelboHelperClient::Result<QuelboHelperGitClient::GitMergePayload> &merge) {
            if (!merge) {
                done(quelboExternalHelperErrorMessage(merge.error()));
                return;
            }
            const QStringList conflicts = merge->conflictFiles;
            // A clean merge clears the recorded operation, a stopped one records a merge, which
            // abortGitMergeOrRebase and continueGitOperation need before they act. With three
            // conflicted files the line reads "Merge has conflicts in 3 files"; without any it is
            // git's output or "Merge completed".
            workingTree_.setConflictOperation(conflicts.isEmpty() ? std::nullopt : std::optional(QuelboGitConflictOperation::merge));
            window_.git.setConflicts(
                conflicts, conflicts.isEmpty()
                    ? QuelboTextUtil::trimmedOrFallback(merge->output, QStringLiteral("Merge completed"))
                    : QStringLiteral("Merge has conflicts in ") + QString::number(conflicts.size()) + QStringLiteral(" files"));
            if (!conflicts.isEmpty())
                window_.showCommitPanel();
            done(std::nullopt);
        });
    });
}

void QuelboGitController::abortGitMergeOrRebase()
{
    // Needs a recorded operation but no resolved files: unlike continuing, aborting is possible
    // with conflicts still open.
    if (!ensureHelperSupportsBranchOperations() || !workingTree_.gitConflictOperation())
        return;
    runSequenceStep(QStringLiteral("abort"));
}

void QuelboGitController::continueGitOperation()
{
    if (!workingTree_.gitConflictOperation())
        return;
    // git will not continue while paths are unmerged, so the user is told what is left to do
    // before any request is sent.
    if (!window_.git.state().gitConflictPaths.isEmpty()) {
        window_.git.setStatusLine(QStringLiteral("Mark every conflicted file resolved first."));
        return;
    }
    if (refusedForUnsavedDocument())
        return;
    runSequenceStep(QStringLiteral("continue"));
}

void QuelboGitController::skipGitOperation()
{
    const auto operation = workingTree_.gitConflictOperation();
    // git merge has no skip step, as there is no sequence of commits to move along, so the request
    // ends here for a merge.
    if (!operation || *operation == QuelboGitConflictOperation::merge || refusedForUnsavedDocument())
        return;
    runSequenceStep(QStringLiteral("skip"));
}

void QuelboGitController::runSequenceStep(const QString &step)
{
    const auto operation = workingTree_.gitConflictOperation();
    if (!operation)
        return;
    const QString name = QuelboGitConflict::operationName(*operation);
    const QString command = QuelboGitConflict::gitCommand(*operation);
    QString progress, done;
    // Abort and skip are matched by name, and whatever remains counts as continue. Continuing a
    // merge gets words of its own because that step makes the merge commit, while the others go on
    // replaying commits.
    if (step == u"abort") {
        progress = QStringLiteral("Aborting ") + name.toLower() + QStringLiteral("\u2026");
        done = name + QStringLiteral(" aborted");
    } else if (step == u"skip") {
        progress = QStringLiteral("Skipping the commit\u2026");
        done = QStringLiteral("Commit skipped");
    } else if (*operation == QuelboGitConflictOperation::merge) {
        progress = QStringLiteral("Committing the merge\u2026");
        done = QStringLiteral("Merge committed");
    } else {
        progress = QStringLiteral("Continuing the ") + name.toLower() + QStringLiteral("\u2026");
        // Shown when the output is blank. If the step stops at the next commit's conflicts, the
        // runner does not put this sentence back after its reload, because conflict paths are
        // present then.
        done = name + QStringLiteral(" finished");
    }
    // The label is put together from the parts: command rebase and step continue give "git rebase
    // --continue". The reload is needed because each of these steps can rewrite files.
    runGitTextOperation(QStringLiteral("git ") + command + QStringLiteral(" --") + step, progress, true,
                        [command, step](QuelboHelperClient &helper, const QUrl &project) {
                            return helper.git().sequenceStep(project, command, step);
                        },
                        done, {});
}

void QuelboGitController::markGitConflictResolved(const QString &path)
{
    // A path no longer in conflict is ignored, so a second press after the first one succeeded
    // does nothing.
    if (!window_.git.state().gitConflictPaths.contains(path))
        return;
    const QString name = lastPathComponent(path);
    runGitOperation(QStringLiteral("Marking ") + name + QStringLiteral(" resolved\u2026"), false, [this, path, name](auto done) {
        // Kept as a function because it runs either at once or after a save. It checks the file on
        // disk, so text still unsaved in the editor would escape the check.
        const auto mark = [this, path, name, done] {
            // A file that still holds git's markers is not resolved, whatever the user pressed.
            const auto text = QuelboGitStatusRules::readUTF8File(projectURL().toLocalFile() + u'/' + path);
            // Without readable text, as when the resolution was to delete the file, the marker
            // check is passed over and the request goes ahead.
            if (text) {
                if (const auto line = QuelboGitStatusRules::firstConflictMarkerLine(*text)) {
                    done(name + QStringLiteral(" still has conflict markers (line ") + QString::number(*line)
                         + QStringLiteral("). Remove every <<<<<<<, ======= and >>>>>>> line, then mark it resolved."));
                    return;
                }
            }
            // Marking and reading the status share one request, so the status that comes back is
            // the one after the mark. If marking fails, the status is not read and its error
            // becomes the answer.
            request(quelboVcsModelLog(), QStringLiteral("git add"), [project = projectURL(), path](QuelboHelperClient &helper)
                        -> QuelboHelperClient::Result<QList<GitChange>> {
                if (auto marked = helper.git().markConflictResolved(project, path); !marked)
                    return std::unexpected(marked.error());
                return helper.git().status(project);
            }, [this, path, name, done](const QuelboHelperClient::Result<QList<GitChange>> &changes) {
                if (!changes) {
                    done(quelboExternalHelperErrorMessage(changes.error()));
                    return;
                }
                workingTree_.applyGitStatus(*changes);
                // Success is announced from the applied status, not from the request having gone
                // through: if git still lists the path as conflicted, the line does not claim
                // otherwise.
                if (!window_.git.state().gitConflictPaths.contains(path)) {
                    QString said = QStringLiteral("Marked ") + name + QStringLiteral(" resolved");
                    // The last one: what finishes the operation comes next.
                    if (const auto operation = workingTree_.gitConflictOperation(); operation && window_.git.state().gitConflictPaths.isEmpty())
                        said += QStringLiteral(". ") + QuelboGitStatusRules::gitOperationHint(*operation, 0);
                    window_.git.setStatusLine(said);
                }
                done(std::nullopt);
            });
        };
        const QUrl file = QUrl::fromLocalFile(projectURL().toLocalFile() + u'/' + path);
        const auto selected = window_.documents.selectedFileURL();
        // Saving is needed only when this very file is selected and has unsaved text; otherwise
        // the disk is marked as it stands.
        if (!selected || keyOf(*selected) != keyOf(file) || !window_.documents.selectedDocumentDirty()) {
            mark();
            return;
        }
        // The resolution the user typed is what gets marked.
        const QPointer<QuelboGitController> self(this);
        window_.documents.saveSelectedDocument([self, mark, done] {
            if (!self)
                return;
            // Text still unsaved after the save has returned means the disk lacks the resolution.
            // The operation then ends with a sentence, and nothing is marked.
            if (self->window_.documents.selectedDocumentDirty())
                done(QStringLiteral("Save the resolved file before marking the conflict resolved."));
            else
                mark();
        });
    });
}

void QuelboGitController::discardGitChanges(const GitChange &change)
{
    discardGitChanges(change.path, change.originalPath);
}

void QuelboGitController::discardGitChanges(const QString &path, const std::optional<QString> &originalPath)
{
    // A rename has two paths, and both must go to git. Discarding old.cpp renamed to new.cpp sends
    // new.cpp and old.cpp. An original path equal to the path is not sent twice.
    QStringList paths{path};
    if (originalPath && *originalPath != path)
        paths << *originalPath;
    // The open files concerned are noted before git runs. They are matched by their path relative
    // to the project, the form in which the changes name them.
    QList<QUrl> open;
    for (const QUrl &url : window_.documents.openFiles()) {
        if (paths.contains(project().relativePath(url)))
            open << url;
    }
    // Unlike a pull, this is not refused over unsaved text: edits in these files are dropped
    // together with the changes on disk.
    runGitOperation(QStringLiteral("Discarding changes to ") + lastPathComponent(path) + QStringLiteral("\u2026"), false,
                    [this, paths, open](auto done) {
        request(quelboVcsModelLog(), QStringLiteral("git restore"),
                [project = projectURL(), paths](QuelboHelperClient &helper) { return helper.git().discard(project, paths); },
                [this, paths, open, done](const QuelboHelperClient::Result<void> &discarded) {
            if (!discarded) {
                done(quelboExternalHelperErrorMessage(discarded.error()));
                return;
            }
            // Done after git succeeded, so a failed discard keeps the selection for the commit and
            // the diff on show.
            window_.git.deselectPaths(paths);
            window_.git.hideWorkingTreeDiff();
            bool selectedReloaded = false;
            for (const QUrl &url : open) {
                const QString key = keyOf(url);
                // Discarding a new file removes it, so its editor is closed without a save that
                // would create it again.
                if (!QFileInfo::exists(key)) {
                    window_.documents.closeFileWithoutSaving(url);
                    continue;
                }
                takeDiskTextAsSaved(url);
                const auto selected = window_.documents.selectedFileURL();
                if (selected && keyOf(*selected) == key) {
                    // The selected document is marked clean inside the loop but reloaded once
                    // after it, when the disk text has been taken over for each of the open files.
                    window_.documents.setSelectedDocumentDirty(false);
                    selectedReloaded = true;
                }
            }
            if (selectedReloaded)
                window_.documents.reloadSelectedDocumentFromDisk();
            window_.documents.refreshProjectTree();
            window_.git.refreshStatus();
            done(std::nullopt);
        });
    });
}

void QuelboGitController::initializeGitRepository()
{
    // Creating a repository leaves the project's own files as they are, so the editor is not
    // reloaded; tree and status are asked for directly.
    runGitOperation(QStringLiteral("Initializing repository\u2026"), false, [this](auto done) {
        request(quelboVcsModelLog(), QStringLiteral("git init"),
                [project = projectURL()](QuelboHelperClient &helper) { return helper.git().initialize(project); },
                [this, done](const QuelboHelperClient::Result<void> &result) {
            if (!result) {
                done(quelboExternalHelperErrorMessage(result.error()));
                return;
            }
            window_.documents.refreshProjectTree();
            window_.git.refreshStatus();
            done(std::nullopt);
        });
    });
}

// ---- History ---------------------------------------------------------------------------------

std::optional<std::pair<qint64, qint64>> QuelboGitController::gitHistoryPagesToAsk(qint64 first, qint64 last, qint64 count,
                                                                                 const std::function<bool(qint64)> &present)
{
    // Gives one run from the first missing page to the last, so a single request covers it. Pages
    // already present in between are read again. With 100 rows a page and 1000 commits, rows 150
    // to 420 touch pages 1 to 4; if pages 1 and 3 are present, the run is 2 to 4.
    if (count <= 0 || last < 0 || first >= count)
        return std::nullopt;
    first = std::max<qint64>(first, 0);
    // The test above leaves first at most count - 1, so the bounds are in the order std::clamp
    // requires. A last row before the first is raised to it.
    last = std::clamp(last, first, count - 1);
    std::optional<std::pair<qint64, qint64>> run;
    for (qint64 page = first / gitHistoryPageSize; page <= last / gitHistoryPageSize; ++page) {
        if (present(page))
            continue;
        if (!run)
            run = std::pair{page, page};
        run->second = page;
    }
    return run;
}

const QuelboGitController::GitCommit *QuelboGitController::gitCommitAt(qint64 row) const
{
    // Null means the row is not loaded, not that it does not exist. The pointer leads into the
    // hash and holds only until the loaded rows next change.
    const auto found = loadedCommits_.constFind(row);
    return found == loadedCommits_.cend() ? nullptr : &*found;
}

std::optional<qint64> QuelboGitController::rowOfGitCommit(const QString &hash) const
{
    // Searches the loaded rows one by one, in no particular order. A commit whose page has not
    // been read is not found, even if it belongs to the history.
    for (auto it = loadedCommits_.cbegin(); it != loadedCommits_.cend(); ++it)
        if (it->hash == hash)
            return it.key();
    return std::nullopt;
}

void QuelboGitController::clearHistory()
{
    // A higher generation makes the history answers still on their way drop themselves when they
    // arrive, so they cannot fill the emptied list again.
    ++historyGeneration_;
    historyReloading_ = false;
    pagesOnTheirWay_.clear();
    // Noted before clearing, so that clearing an already empty history does not reset the list
    // once more.
    const bool hadHistory = state_.gitCommitCount != 0 || !loadedCommits_.isEmpty();
    loadedCommits_.clear();
    state_.gitCommitCount = 0;
    if (hadHistory)
        Q_EMIT gitHistoryReset();
}

void QuelboGitController::loadGitHistory()
{
    // Both answers compare this number with the current one. A later reload or a clear raises it,
    // so of several reloads only the latest takes effect.
    const quint64 generation = ++historyGeneration_;
    historyReloading_ = true;
    // Pages asked for before the reload may belong to another history.
    pagesOnTheirWay_.clear();
    // The length and the first page are read side by side. The first page
    // is shown as soon as it comes, at the length it implies; counting a
    // long history takes longer, and its answer then sets the length.
    struct Answers {
        // Empty means the count has not answered yet; a value may still be an error. The two
        // answers can come in either order, and the later one calls takeCount, by when the first
        // page has been adopted.
        std::optional<QuelboHelperClient::Result<qint64>> count;
        bool pageIn = false;
        bool moved = false; // the first page found the loaded rows further down
    };
    auto answers = std::make_shared<Answers>();
    // Clearing raises the generation, so the other answer of the pair is dropped and a failure is
    // handled once. The sentence goes to the status line only when there are no changes listed.
    const auto failed = [this](const QuelboExternalHelperError &error) {
        clearHistory();
        if (workingTree_.state().gitChanges.isEmpty())
            window_.git.setStatusLine(quelboExternalHelperErrorMessage(error));
        publish();
    };
    const auto takeCount = [this, answers, failed] {
        const auto &count = *answers->count;
        if (!count)
            return failed(count.error());
        const qint64 shown = state_.gitCommitCount;
        // The length on show already includes what adoptFirstPage added. With 1200 rows before and
        // 2 new commits on top it is 1202, and a count of 1202 confirms it, so the loaded rows
        // stay.
        if (*count == shown) {
            publish();
            return;
        }
        // After a shift the count has to match exactly: 1205 against 1202 means the rows below are
        // not where they were taken to be. Without a shift a larger count is plain growth, and a
        // smaller one means the list is too long.
        if (answers->moved || *count < shown) {
            // Not the history the loaded rows were read from: only the first
            // page stays, and pages asked for meanwhile are dropped.
            ++historyGeneration_;
            pagesOnTheirWay_.clear();
            const QHash<qint64, GitCommit> loaded = std::exchange(loadedCommits_, {});
            // The bound also covers a history shorter than a page, so no row at or past the new
            // length is kept.
            for (qint64 row = 0; row < std::min(*count, gitHistoryPageSize); ++row)
                if (loaded.contains(row))
                    loadedCommits_.insert(row, loaded[row]);
            state_.gitCommitCount = *count;
            Q_EMIT gitHistoryReset();
        } else {
            // The length is set before the signal, so a listener that reads it sees the new one.
            // After a first page of 100 rows and a count of 1200, the rows appended are 100 to
            // 1199.
            state_.gitCommitCount = *count;
            Q_EMIT gitHistoryRowsAppended(shown, *count - 1);
        }
        publish();
    };
    request(quelboVcsModelLog(), QStringLiteral("git rev-list --count"),
            [project = projectURL()](QuelboHelperClient &helper) { return helper.git().historyCount(project); },
            [this, generation, answers, takeCount](const QuelboHelperClient::Result<qint64> &count) {
                if (generation != historyGeneration_)
                    return;
                // A count that comes first waits here: compared now, it would meet the length from
                // before the reload.
                answers->count = count;
                if (answers->pageIn)
                    takeCount();
            });
    request(quelboVcsModelLog(), QStringLiteral("git log"),
            [project = projectURL()](QuelboHelperClient &helper) { return helper.git().history(project, gitHistoryPageSize); },
            [this, generation, answers, failed, takeCount](const QuelboHelperClient::Result<QList<GitCommit>> &page) {
                if (generation != historyGeneration_)
                    return;
                if (!page)
                    return failed(page.error());
                answers->pageIn = true;
                // Has to come before takeCount, which compares the count with the length this
                // sets.
                answers->moved = adoptFirstPage(*page);
                // The rows in view may be asked for before the count is in.
                historyReloading_ = false;
                publish();
                if (answers->count)
                    takeCount();
            });
}

bool QuelboGitController::adoptFirstPage(const QList<GitCommit> &page)
{
    // The history is the one loaded with `shift` commits on top when the
    // newest loaded commit is found that far down the new first page: the
    // loaded rows move down, still valid, and the length grows by as much
    // (the count's answer confirms it). Otherwise it starts again from
    // this page, as long as a short page says or at least a page long.
    std::optional<qint64> shift;
    // The pointer leads into the loaded rows, so it is used in this search only, before they
    // change. An amended or rebased newest commit has a new hash, the old one is not found, and
    // the history starts again; so it does on the first load.
    if (const GitCommit *newest = gitCommitAt(0))
        for (qint64 row = 0; row < page.size(); ++row)
            if (page[row].hash == newest->hash) {
                shift = row;
                break;
            }
    if (shift && *shift > 0) {
        // The rows go into a new hash, because moving them in place would overwrite some not yet
        // moved: with a shift of 2, row 0 would land on row 2.
        QHash<qint64, GitCommit> moved;
        moved.reserve(loadedCommits_.size() + *shift);
        for (auto it = loadedCommits_.cbegin(); it != loadedCommits_.cend(); ++it)
            moved.insert(it.key() + *shift, *it);
        loadedCommits_ = std::move(moved);
        state_.gitCommitCount += *shift;
    } else if (!shift) {
        loadedCommits_.clear();
        state_.gitCommitCount = page.size();
    }
    // Fills the gap the shift left at the top and rewrites the rows below it that the page also
    // covers.
    for (qint64 row = 0; row < page.size(); ++row)
        loadedCommits_.insert(row, page[row]);
    // The signals follow once rows and length agree. A reset stands alone; for a kept history, a
    // shift of 2 reports 2 inserted rows and then the whole first page as loaded, since the
    // inserted ones have their commits already.
    if (!shift)
        Q_EMIT gitHistoryReset();
    else if (*shift > 0)
        Q_EMIT gitHistoryRowsInserted(*shift);
    if (shift && !page.isEmpty())
        Q_EMIT gitHistoryRowsLoaded(0, page.size() - 1);
    // True only when rows were moved down. A fresh start returns false, so takeCount takes a
    // larger count as rows still to be appended.
    return shift && *shift > 0;
}

void QuelboGitController::loadGitHistoryRows(qint64 first, qint64 last)
{
    // Until a reload's first page answers, the rows of the list may not be the history's.
    if (historyReloading_)
        return;
    const auto run = gitHistoryPagesToAsk(first, last, state_.gitCommitCount, [this](qint64 page) {
        return pagesOnTheirWay_.contains(page) || loadedCommits_.contains(page * gitHistoryPageSize);
    });
    if (!run)
        return;
    // Marked before the request goes out, so scrolling over the same rows again does not ask for
    // them twice.
    for (qint64 page = run->first; page <= run->second; ++page)
        pagesOnTheirWay_.insert(page);
    // With 100 rows a page, the run 2 to 4 skips 200 commits and asks for 300.
    const qint64 skip = run->first * gitHistoryPageSize;
    const qint64 limit = (run->second - run->first + 1) * gitHistoryPageSize;
    const quint64 generation = historyGeneration_;
    request(quelboVcsModelLog(), QStringLiteral("git log"),
            [project = projectURL(), limit, skip](QuelboHelperClient &helper) { return helper.git().history(project, limit, skip); },
            [this, generation, run = *run, skip](const QuelboHelperClient::Result<QList<GitCommit>> &commits) {
                // An outdated answer leaves the marks alone too: the reload emptied them, and
                // those there now belong to newer requests.
                if (generation != historyGeneration_)
                    return;
                for (qint64 page = run.first; page <= run.second; ++page)
                    pagesOnTheirWay_.remove(page);
                // A failed page stays unloaded: it is asked for again when it next comes into view.
                if (!commits || commits->isEmpty())
                    return;
                // Rows past the known length are not stored, as the list has no place for them.
                // With a length of 450, an answer of 300 commits from row 200 gives 250 rows, 200
                // to 449.
                const qint64 rows = std::min<qint64>(commits->size(), state_.gitCommitCount - skip);
                for (qint64 k = 0; k < rows; ++k)
                    loadedCommits_.insert(skip + k, (*commits)[k]);
                if (rows > 0)
                    Q_EMIT gitHistoryRowsLoaded(skip, skip + rows - 1);
                publish();
            });
}

void QuelboGitController::selectGitCommit(const GitCommit &commit)
{
    // The commit is set with a placeholder and published at once, so the previous commit's diff
    // does not stand under the new one while git answers.
    state_.selectedGitCommit = commit;
    state_.selectedGitCommitDiff = QStringLiteral("Loading ") + commit.shortHash + QStringLiteral("\u2026");
    publish();
    request(quelboVcsModelLog(), QStringLiteral("git show"), [project = projectURL(), hash = commit.hash](QuelboHelperClient &helper) {
        return helper.git().commitDiff(project, hash);
    }, [this, hash = commit.hash](const QuelboHelperClient::Result<QString> &diff) {
        // A diff that arrives after another commit was chosen is dropped.
        if (!state_.selectedGitCommit || state_.selectedGitCommit->hash != hash)
            return;
        // An error takes the place of the diff, so the loading text does not stay after a failure.
        state_.selectedGitCommitDiff = diff ? *diff : quelboExternalHelperErrorMessage(diff.error());
        publish();
    });
}

// ---- Files that Git changed ----------------------------------------------------------------

QString QuelboGitController::takeDiskTextAsSaved(const QUrl &fileURL)
{
    // An unreadable file counts as empty.
    const QString text = QuelboGitStatusRules::readUTF8File(keyOf(fileURL)).value_or(QString());
    // The text is also returned, so that a caller can compare the editor with exactly what was
    // recorded as saved instead of reading the disk a second time.
    window_.documents.adoptTextAsSaved(fileURL, text);
    return text;
}

void QuelboGitController::reloadSelectedFileFromDisk(const QUrl &fileURL)
{
    takeDiskTextAsSaved(fileURL);
    // Another file may have been selected since the conflict was recorded. The disk text is then
    // still taken as saved, but the editor is left alone, and the conflict is settled in both
    // cases.
    if (sameFile(window_.documents.selectedFileURL(), fileURL)) {
        window_.documents.reloadSelectedDocument();
    }
    window_.git.clearReloadConflict();
}

// Settles a reload conflict in favour of the editor: its text stays, while the disk's text becomes
// the saved version it is measured against. Without a recorded conflict nothing happens.
void QuelboGitController::keepEditorChangesAfterGitChange()
{
    const auto conflict = window_.git.state().gitFileReloadConflictURL;
    if (!conflict)
        return;
    const QUrl fileURL = *conflict;
    const QString text = takeDiskTextAsSaved(fileURL);
    window_.git.clearReloadConflict();
    if (!sameFile(window_.documents.selectedFileURL(), fileURL))
        return;
    // The editor's text arrives later, so the selection is tested once more; otherwise the result
    // could mark a different document.
    QuelboFuture::then(window_.documents.selectedDocumentText(), this, [this, fileURL, text](const std::expected<QString, QString> &current) {
        if (!current || !sameFile(window_.documents.selectedFileURL(), fileURL))
            return;
        // The document counts as unsaved only if it differs from the new disk text. If git brought
        // in the very text the user had typed, it becomes clean.
        window_.documents.setSelectedDocumentDirty(*current != text);
    });
}
