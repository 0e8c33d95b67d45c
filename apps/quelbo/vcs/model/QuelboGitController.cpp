// Git operations that change the repository: one at a time through the
// runner, each with a progress sentence, its own result or failure
// sentence, and on request a reload of the editor, tree and status after.
// Also the status load with the branches and history after it, a commit's
// diff, and the reload of a file that Git changed.
#include "QuelboGitController.h"
#include "QuelboGitWorkingTreeController.h"
#include "apps/quelbo/vcs/QuelboGitStatusRules.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceTexts.h"
#include "libs/helper_protocol/QuelboHelperGitRefs.h"

#include <QFileInfo>

#include <algorithm>

using QuelboGitStatusRules::lastPathComponent;

namespace {

bool holdsGitEntry(const QUrl &project) { return QFileInfo::exists(project.toLocalFile() + QStringLiteral("/.git")); }

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

bool sameFile(const std::optional<QUrl> &a, const QUrl &b) { return a && keyOf(*a) == keyOf(b); }

const QString unsavedRefusal = QStringLiteral("Save the active file before changing the Git working tree.");

} // namespace

QuelboGitController::QuelboGitController(QuelboWorkspaceModel &model, QuelboGitWorkingTreeController &workingTree,
                                         QObject *parent)
    : QuelboHelperBackedController(model, parent)
    , workingTree_(workingTree)
{
}

// ---- Status, branches and history ----------------------------------------------------------

void QuelboGitController::reloadGitStatus(std::function<void()> finished)
{
    workingTree_.loadStatus([this, finished](QuelboGitWorkingTreeController::StatusLoad load) {
        switch (load) {
        case QuelboGitWorkingTreeController::StatusLoad::notARepository:
            ++historyGeneration_;
            historyLoading_ = false;
            state_.gitCommits.clear();
            state_.gitHistoryContinues = false;
            state_.gitBranches.clear();
            publish();
            break;
        case QuelboGitWorkingTreeController::StatusLoad::read:
            loadGitHistory();
            refreshGitBranches();
            break;
        case QuelboGitWorkingTreeController::StatusLoad::failed:
            // History and branches keep what they showed.
            break;
        }
        finished();
    });
}

void QuelboGitController::refreshGitBranches()
{
    if (!holdsGitEntry(projectURL()) || !model_.helperStatus().supportsBranchOperations()) {
        state_.gitBranches.clear();
        publish();
        return;
    }
    request([project = projectURL()](QuelboHelperClient &helper) { return helper.git().branches(project); },
            [this](const QuelboHelperClient::Result<QList<GitBranch>> &branches) {
                state_.gitBranches = branches ? *branches : QList<GitBranch>();
                if (branches)
                    model_.gitModel().readHead();
                publish();
            });
}

// ---- The runner ------------------------------------------------------------------------

void QuelboGitController::runGitOperation(const QString &progress, bool refreshAfter, OperationBody body)
{
    if (!model_.gitModel().beginOperation(progress))
        return;
    const QPointer<QuelboGitController> self(this);
    const auto finish = [self] {
        if (!self)
            return;
        self->model_.gitModel().endOperation();
    };
    body([self, refreshAfter, finish](std::optional<QString> failure) {
        if (!self)
            return;
        if (failure)
            self->model_.gitModel().setStatusLine(*failure);
        if (!refreshAfter) {
            finish();
            return;
        }
        self->reloadAfterGitOperation([self, failure, finish] {
            // The reload's summary replaces the failure unless conflicts are to be resolved.
            if (self && failure && self->model_.git().gitConflictPaths.isEmpty())
                self->model_.gitModel().setStatusLine(*failure);
            finish();
        });
    });
}

void QuelboGitController::reloadAfterGitOperation(std::function<void()> done)
{
    model_.gitModel().hideWorkingTreeDiff();
    model_.refreshProjectTree();
    if (const auto selected = model_.editorTabs().selectedFileURL()) {
        if (QFileInfo::exists(selected->toLocalFile())) {
            if (model_.documentState().isDirty()) {
                model_.gitModel().setReloadConflict(*selected);
            } else {
                reloadSelectedFileFromDisk(*selected);
            }
        } else {
            model_.editorTabs().closeFileWithoutSaving(*selected);
        }
    }
    request([project = projectURL()](QuelboHelperClient &helper) { return helper.git().status(project); },
            [this, done](const QuelboHelperClient::Result<QList<GitChange>> &changes) {
                if (changes) {
                    workingTree_.applyGitStatus(*changes);
                    if (!model_.git().gitConflictPaths.isEmpty())
                        model_.layoutModel().showToolWindow(QuelboToolWindowID::commit);
                }
                model_.gitModel().readHead();
                loadGitHistory();
                refreshGitBranches();
                done();
            });
}

bool QuelboGitController::ensureHelperSupportsBranchOperations()
{
    if (model_.helperStatus().supportsBranchOperations())
        return true;
    model_.helperStatus().presentSetup(QStringLiteral("0.5.0"));
    model_.gitModel().setStatusLine(QStringLiteral("Update Quelbo Helper to 0.5.0 for branch and pull operations."));
    return false;
}

bool QuelboGitController::refusedForUnsavedDocument()
{
    if (!model_.documentState().isDirty())
        return false;
    model_.setErrorMessage(unsavedRefusal);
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
    case GitOperation::abortMerge:
    case GitOperation::abortRebase:
        abortGitMergeOrRebase();
        break;
    }
}

// ---- Commit, push, fetch, pull ---------------------------------------------------------------

void QuelboGitController::commitGitChanges()
{
    if (!model_.git().gitConflictPaths.isEmpty()) {
        model_.gitModel().setStatusLine(QStringLiteral("Resolve conflicts before committing"));
        return;
    }
    const bool amend = model_.git().gitAmend;
    runGitOperation(amend ? QStringLiteral("Amending commit\u2026") : QStringLiteral("Creating commit\u2026"), false,
                    [this, amend](auto done) {
        const QString message = model_.git().gitCommitMessage;
        // Nothing is staged for a commit that cannot be made.
        if (message.trimmed().isEmpty()) {
            done(QStringLiteral("Enter a commit message first."));
            return;
        }
        const auto plan = QuelboGitStatusRules::gitCommitPlan(workingTree_.state().gitChanges, model_.git().selectedGitPaths);
        request([project = projectURL(), plan, message, amend](QuelboHelperClient &helper) -> QuelboHelperClient::Result<QString> {
            if (auto staged = helper.git().stage(project, plan.stage, true); !staged)
                return std::unexpected(staged.error());
            if (auto unstaged = helper.git().stage(project, plan.unstage, false); !unstaged)
                return std::unexpected(unstaged.error());
            return helper.git().commit(project, message, amend);
        }, [this, done](const QuelboHelperClient::Result<QString> &output) {
            if (!output) {
                done(quelboExternalHelperErrorMessage(output.error()));
                return;
            }
            model_.gitModel().finishCommit(output->trimmed());
            model_.gitModel().refreshStatus();
            done(std::nullopt);
        });
    });
}

void QuelboGitController::runGitTextOperation(const QString &progress, bool refreshAfter, GitTextRequest send,
                                              const QString &fallback, std::function<void()> after)
{
    runGitOperation(progress, refreshAfter, [this, send, fallback, after](auto done) {
        request([send, project = projectURL()](QuelboHelperClient &helper) { return send(helper, project); },
                [this, done, fallback, after](const QuelboHelperClient::Result<QString> &output) {
            if (!output) {
                done(quelboExternalHelperErrorMessage(output.error()));
                return;
            }
            model_.gitModel().setStatusLine(trimmedOrFallback(*output, fallback));
            if (after)
                after();
            done(std::nullopt);
        });
    });
}

void QuelboGitController::pushGit()
{
    runGitTextOperation(QStringLiteral("Pushing\u2026"), false,
                        [](QuelboHelperClient &helper, const QUrl &project) { return helper.git().push(project); },
                        QStringLiteral("Push completed"), [this] { loadGitHistory(); });
}

void QuelboGitController::fetchGit()
{
    if (!ensureHelperSupportsBranchOperations())
        return;
    runGitTextOperation(QStringLiteral("Fetching\u2026"), false,
                        [](QuelboHelperClient &helper, const QUrl &project) { return helper.git().fetch(project); },
                        QStringLiteral("Fetch completed"), [this] {
                            refreshGitBranches();
                            model_.gitModel().refreshStatus();
                        });
}

void QuelboGitController::pullGit(bool rebase)
{
    if (!ensureHelperSupportsBranchOperations() || refusedForUnsavedDocument())
        return;
    runGitTextOperation(rebase ? QStringLiteral("Pulling with rebase\u2026") : QStringLiteral("Pulling\u2026"), true,
                        [rebase](QuelboHelperClient &helper, const QUrl &project) { return helper.git().pull(project, rebase); },
                        rebase ? QStringLiteral("Pull with rebase completed") : QStringLiteral("Pull completed"), {});
}

// ---- Branches, merges, conflicts ----------------------------------------------------------

void QuelboGitController::presentGitBranchCreation()
{
    if (!ensureHelperSupportsBranchOperations())
        return;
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
    state_.gitBranchCreationPresented = presented;
    publish();
}

void QuelboGitController::createGitBranch()
{
    const QString name = state_.newGitBranchName.trimmed();
    if (name.isEmpty() || !ensureHelperSupportsBranchOperations() || refusedForUnsavedDocument())
        return;
    if (model_.git().gitOperationInProgress)
        return;
    if (!QuelboHelperGitRefs::isValidBranchName(name)) {
        // The prompt stays open for a name git can take.
        model_.gitModel().setStatusLine(QStringLiteral("Enter a valid branch name."));
        return;
    }
    state_.gitBranchCreationPresented = false;
    publish();
    runGitTextOperation(QStringLiteral("Creating ") + name + QStringLiteral("\u2026"), true,
                        [name](QuelboHelperClient &helper, const QUrl &project) { return helper.git().createBranch(project, name); },
                        QStringLiteral("Created branch ") + name, {});
}

void QuelboGitController::switchGitBranch(const GitBranch &branch)
{
    if (branch.isCurrent || !ensureHelperSupportsBranchOperations() || refusedForUnsavedDocument())
        return;
    runGitTextOperation(QStringLiteral("Switching to ") + branch.name + QStringLiteral("\u2026"), true,
                        [branch](QuelboHelperClient &helper, const QUrl &project) { return helper.git().checkout(project, branch); },
                        QStringLiteral("Switched to ") + branch.name, [this] { workingTree_.forgetConflicts(); });
}

void QuelboGitController::mergeGitBranch(const GitBranch &branch)
{
    if (branch.isCurrent || !ensureHelperSupportsBranchOperations() || refusedForUnsavedDocument())
        return;
    runGitOperation(QStringLiteral("Merging ") + branch.name + QStringLiteral("\u2026"), true, [this, branch](auto done) {
        request([project = projectURL(), branch](QuelboHelperClient &helper) { return helper.git().merge(project, branch); },
                [this, done](const QuelboHelperClient::Result<QuelboHelperGitClient::GitMergePayload> &merge) {
            if (!merge) {
                done(quelboExternalHelperErrorMessage(merge.error()));
                return;
            }
            const QStringList conflicts = merge->conflictFiles;
            workingTree_.setConflictOperation(conflicts.isEmpty() ? std::nullopt : std::optional(QuelboGitConflictOperation::merge));
            model_.gitModel().setConflicts(
                conflicts, conflicts.isEmpty()
                    ? trimmedOrFallback(merge->output, QStringLiteral("Merge completed"))
                    : QStringLiteral("Merge has conflicts in ") + QString::number(conflicts.size()) + QStringLiteral(" files"));
            if (!conflicts.isEmpty())
                model_.layoutModel().showToolWindow(QuelboToolWindowID::commit);
            done(std::nullopt);
        });
    });
}

void QuelboGitController::abortGitMergeOrRebase()
{
    const auto conflict = workingTree_.gitConflictOperation();
    if (!ensureHelperSupportsBranchOperations() || !conflict)
        return;
    const bool rebase = *conflict == QuelboGitConflictOperation::rebase;
    runGitTextOperation(rebase ? QStringLiteral("Aborting rebase\u2026") : QStringLiteral("Aborting merge\u2026"), true,
                        [rebase](QuelboHelperClient &helper, const QUrl &project) {
                            return rebase ? helper.git().rebaseAbort(project) : helper.git().mergeAbort(project);
                        },
                        rebase ? QStringLiteral("Rebase aborted") : QStringLiteral("Merge aborted"), [this] { workingTree_.forgetConflicts(); });
}

void QuelboGitController::markGitConflictResolved(const QString &path)
{
    if (!model_.git().gitConflictPaths.contains(path))
        return;
    const QString name = lastPathComponent(path);
    runGitOperation(QStringLiteral("Marking ") + name + QStringLiteral(" resolved\u2026"), false, [this, path, name](auto done) {
        const auto mark = [this, path, name, done] {
            request([project = projectURL(), path](QuelboHelperClient &helper)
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
                if (!model_.git().gitConflictPaths.contains(path)) {
                    model_.gitModel().setStatusLine(QStringLiteral("Marked ") + name + QStringLiteral(" resolved"));
                }
                done(std::nullopt);
            });
        };
        const QUrl file = QUrl::fromLocalFile(projectURL().toLocalFile() + u'/' + path);
        const auto selected = model_.editorTabs().selectedFileURL();
        if (!selected || keyOf(*selected) != keyOf(file) || !model_.documentState().isDirty()) {
            mark();
            return;
        }
        // The resolution the user typed is what gets marked.
        const QPointer<QuelboGitController> self(this);
        model_.documentSaving().saveSelectedFile(false, [self, mark, done] {
            if (!self)
                return;
            if (self->model_.documentState().isDirty())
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
    QStringList paths{path};
    if (originalPath && *originalPath != path)
        paths << *originalPath;
    QList<QUrl> open;
    for (const QUrl &url : model_.editorTabs().openFiles()) {
        if (paths.contains(model_.relativePath(url)))
            open << url;
    }
    runGitOperation(QStringLiteral("Discarding changes to ") + lastPathComponent(path) + QStringLiteral("\u2026"), false,
                    [this, paths, open](auto done) {
        request([project = projectURL(), paths](QuelboHelperClient &helper) { return helper.git().discard(project, paths); },
                [this, paths, open, done](const QuelboHelperClient::Result<void> &discarded) {
            if (!discarded) {
                done(quelboExternalHelperErrorMessage(discarded.error()));
                return;
            }
            model_.gitModel().deselectPaths(paths);
            model_.gitModel().hideWorkingTreeDiff();
            bool selectedReloaded = false;
            for (const QUrl &url : open) {
                const QString key = keyOf(url);
                if (!QFileInfo::exists(key)) {
                    model_.editorTabs().closeFileWithoutSaving(url);
                    continue;
                }
                takeDiskTextAsSaved(url);
                const auto selected = model_.editorTabs().selectedFileURL();
                if (selected && keyOf(*selected) == key) {
                    model_.documentState().setSelectedDocumentDirty(false);
                    selectedReloaded = true;
                }
            }
            if (selectedReloaded)
                model_.editorBridge().reloadDocumentFromDisk();
            model_.refreshProjectTree();
            model_.gitModel().refreshStatus();
            done(std::nullopt);
        });
    });
}

void QuelboGitController::initializeGitRepository()
{
    runGitOperation(QStringLiteral("Initializing repository\u2026"), false, [this](auto done) {
        request([project = projectURL()](QuelboHelperClient &helper) { return helper.git().initialize(project); },
                [this, done](const QuelboHelperClient::Result<void> &result) {
            if (!result) {
                done(quelboExternalHelperErrorMessage(result.error()));
                return;
            }
            model_.refreshProjectTree();
            model_.gitModel().refreshStatus();
            done(std::nullopt);
        });
    });
}

// ---- History ---------------------------------------------------------------------------------

qint64 QuelboGitController::nextGitHistoryLimit(qint64 loaded)
{
    return loaded + std::max(gitHistoryPageSize, loaded);
}

void QuelboGitController::loadGitHistory()
{
    // A reload while a longer answer is on its way (the whole history, after
    // End) asks for as much again, or the reload would drop it.
    requestGitHistory(std::max({gitHistoryPageSize, qint64(state_.gitCommits.size()), historyLoading_ ? requestedLimit_ : 0}));
}

void QuelboGitController::loadMoreGitHistory()
{
    if (historyLoading_ || !state_.gitHistoryContinues)
        return;
    requestGitHistory(nextGitHistoryLimit(state_.gitCommits.size()));
}

void QuelboGitController::loadWholeGitHistory()
{
    if (!state_.gitHistoryContinues)
        return;
    // The Helper's own cap for one answer.
    requestGitHistory(std::max<qint64>(100'000, nextGitHistoryLimit(state_.gitCommits.size())));
}

void QuelboGitController::requestGitHistory(qint64 limit)
{
    const quint64 generation = ++historyGeneration_;
    historyLoading_ = true;
    requestedLimit_ = limit;
    request([project = projectURL(), limit](QuelboHelperClient &helper) { return helper.git().history(project, limit); },
            [this, generation, limit](const QuelboHelperClient::Result<QList<GitCommit>> &commits) {
                if (generation != historyGeneration_)
                    return; // a newer request answers for the list
                historyLoading_ = false;
                state_.gitCommits = commits ? *commits : QList<GitCommit>();
                state_.gitHistoryContinues = commits && commits->size() >= limit;
                if (!commits && workingTree_.state().gitChanges.isEmpty())
                    model_.gitModel().setStatusLine(quelboExternalHelperErrorMessage(commits.error()));
                publish();
            });
}

void QuelboGitController::selectGitCommit(const GitCommit &commit)
{
    state_.selectedGitCommit = commit;
    state_.selectedGitCommitDiff = QStringLiteral("Loading ") + commit.shortHash + QStringLiteral("\u2026");
    publish();
    request([project = projectURL(), hash = commit.hash](QuelboHelperClient &helper) {
        return helper.git().commitDiff(project, hash);
    }, [this, hash = commit.hash](const QuelboHelperClient::Result<QString> &diff) {
        // A diff that arrives after another commit was chosen is dropped.
        if (!state_.selectedGitCommit || state_.selectedGitCommit->hash != hash)
            return;
        state_.selectedGitCommitDiff = diff ? *diff : quelboExternalHelperErrorMessage(diff.error());
        publish();
    });
}

// ---- Files that Git changed ----------------------------------------------------------------

QString QuelboGitController::takeDiskTextAsSaved(const QUrl &fileURL)
{
    // An unreadable file counts as empty.
    const QString text = QuelboGitStatusRules::readUTF8File(keyOf(fileURL)).value_or(QString());
    model_.documentState().adoptTextAsSaved(fileURL, text);
    return text;
}

void QuelboGitController::reloadSelectedFileFromDisk(const QUrl &fileURL)
{
    takeDiskTextAsSaved(fileURL);
    if (sameFile(model_.editorTabs().selectedFileURL(), fileURL)) {
        model_.documentState().reloadSelectedDocument();
    }
    model_.gitModel().clearReloadConflict();
}

void QuelboGitController::keepEditorChangesAfterGitChange()
{
    const auto conflict = model_.git().gitFileReloadConflictURL;
    if (!conflict)
        return;
    const QUrl fileURL = *conflict;
    const QString text = takeDiskTextAsSaved(fileURL);
    model_.gitModel().clearReloadConflict();
    if (!sameFile(model_.editorTabs().selectedFileURL(), fileURL))
        return;
    QuelboFuture::then(model_.editorBridge().currentText(), this, [this, fileURL, text](const QuelboEditorResult<QString> &current) {
        if (!current || !sameFile(model_.editorTabs().selectedFileURL(), fileURL))
            return;
        model_.documentState().setSelectedDocumentDirty(*current != text);
    });
}
