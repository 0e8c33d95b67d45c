#pragma once

#include "QuelboGitWindow.h"
#include "apps/quelbo/feature_host/QuelboHelperBackedController.h"

#include "libs/helper_protocol/QuelboGitChange.h"
#include "libs/helper_protocol/QuelboHelperGitTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QuelboGitRepositoryWatcher;
class QuelboGitWorkingTreeController;

// The repository of a project window beyond its working tree: the branches,
// the history and a chosen commit's diff, the branch prompt, and the Git
// operations (commit, push, fetch, pull, switch, merge, abort, mark
// resolved, discard, initialize, branch creation), run one at a time with a
// progress sentence and, where the operation asks, a reload of the editor,
// the tree and the working tree's status after it. Also the answers to
// "File Changed by Git". Every change of its own state is followed by changed().
class QuelboGitController : public QuelboHelperBackedController {
    Q_OBJECT
public:
    using GitBranch = QuelboHelperWire::GitBranch;
    using GitChange = QuelboHelperWire::GitChange;
    using GitCommit = QuelboHelperWire::GitCommit;

    struct State {
        QList<GitBranch> gitBranches;
        // The length of the whole history, newest commit first; its
        // commits come in pages as the rows that show them come into view.
        qint64 gitCommitCount = 0;
        std::optional<GitCommit> selectedGitCommit;
        QString selectedGitCommitDiff;
        bool gitBranchCreationPresented = false;
        QString newGitBranchName;
    };

    // The working tree's status is reloaded after the operations that change it.
    QuelboGitController(QuelboGitWindow window, QuelboGitWorkingTreeController &workingTree, QObject *parent);

    const State &state() const { return state_; }
    QList<GitBranch> gitBranches() const { return state_.gitBranches; }
    // Follows git run outside the window (a terminal, another program): its
    // changes reload the status, the branches, the history and the open diff.
    QuelboGitRepositoryWatcher &repositoryWatcher() const { return *watcher_; }

    // ---- Status, branches and history ----------------------------------------------------
    // Loads the working tree's status, then the history and the branches;
    // calls `finished` once, however the load ends.
    void reloadGitStatus(std::function<void()> finished);
    void refreshGitBranches();
    // Reloads the history: its length and its first page. The pages
    // already loaded stay when the history is the same below its new
    // commits (they move down by as many rows); a rewritten history starts
    // again from its first page.
    void loadGitHistory();
    // Asks for the pages of the rows first…last that are neither loaded nor
    // on their way, in one request.
    void loadGitHistoryRows(qint64 first, qint64 last);
    static constexpr qint64 gitHistoryPageSize = 100;
    // The first and last page of the run to ask for, so that every page of
    // the rows first…last is loaded or on its way; none when all are.
    static std::optional<std::pair<qint64, qint64>> gitHistoryPagesToAsk(qint64 first, qint64 last, qint64 count,
                                                                         const std::function<bool(qint64 page)> &present);
    // The commit of a row of the history, or none while its page is not loaded.
    const GitCommit *gitCommitAt(qint64 row) const;
    std::optional<qint64> rowOfGitCommit(const QString &hash) const;
    qint64 loadedGitCommitCount() const { return loadedCommits_.size(); }
    void selectGitCommit(const GitCommit &commit);

    // ---- Operations -----------------------------------------------------------------------
    using OperationBody = std::function<void(std::function<void(std::optional<QString> failure)> done)>;
    // Runs one operation: refused while one runs; the body reports its
    // failure's description or none.
    void runGitOperation(const QString &progress, bool refreshAfter, OperationBody body);
    enum class GitOperation { initialize, fetch, pull, pullWithRebase, push, abortMerge, abortRebase };
    // Runs one of the window's Git operations through the operation runner.
    void runGitOperation(GitOperation operation);
    // False (with the Helper sheet presented and the status written) when
    // the Helper is too old for branch and pull operations.
    bool ensureHelperSupportsBranchOperations();
    void commitGitChanges();
    // A detached HEAD has no branch to push: what the user is told instead.
    static QString detachedPushRefusal(const QString &branch);
    void pushGit();
    void fetchGit();
    void pullGit(bool rebase);
    void switchGitBranch(const GitBranch &branch);
    void mergeGitBranch(const GitBranch &branch);
    // Aborts the merge, rebase, cherry-pick or revert in progress.
    void abortGitMergeOrRebase();
    // Finishes it: commits the merge, or continues the rebase, cherry-pick
    // or revert; refused while files are still conflicted.
    void continueGitOperation();
    // Leaves out the commit a rebase, cherry-pick or revert stopped on.
    void skipGitOperation();
    void markGitConflictResolved(const QString &path);
    // Discards the working-tree changes of the change's path (and original
    // path), then reloads or closes the file's editor tab.
    void discardGitChanges(const GitChange &change);
    void discardGitChanges(const QString &path, const std::optional<QString> &originalPath);
    void initializeGitRepository();

    // ---- The branch prompt: its name field and whether it is shown ----------------------------
    void presentGitBranchCreation();
    QString newGitBranchName() const { return state_.newGitBranchName; }
    void setNewGitBranchName(const QString &name);
    bool gitBranchCreationPresented() const { return state_.gitBranchCreationPresented; }
    void setGitBranchCreationPresented(bool presented);
    void createGitBranch();

    // ---- The answers to "File Changed by Git" ----------------------------------------------
    void keepEditorChangesAfterGitChange();
    void reloadSelectedFileFromDisk(const QUrl &fileURL);

Q_SIGNALS:
    // The history was read afresh: every row may differ, and its length.
    void gitHistoryReset();
    // `count` new commits came on top of the history shown so far.
    void gitHistoryRowsInserted(qint64 count);
    // The history is longer than shown: rows first…last follow the last.
    void gitHistoryRowsAppended(qint64 first, qint64 last);
    // The commits of the rows first…last came in.
    void gitHistoryRowsLoaded(qint64 first, qint64 last);

private:
    QuelboGitWindow window_;
    // Takes a reload's first page in, keeping what it can of the loaded
    // pages; true when the loaded rows moved down under new commits.
    bool adoptFirstPage(const QList<GitCommit> &page);
    void clearHistory();
    void reloadAfterGitOperation(std::function<void()> done);
    using GitTextRequest = std::function<QuelboHelperClient::Result<QString>(QuelboHelperClient &, const QUrl &project)>;
    // An operation of one request that answers with text: on success its
    // trimmed output, or the fallback, is the status line and `after` runs.
    // `what` names the git command in the log line of a failure.
    void runGitTextOperation(const QString &what, const QString &progress, bool refreshAfter, GitTextRequest send, const QString &fallback,
                             std::function<void()> after);
    // Refuses (true) with the save sentence when the selected document has unsaved edits.
    bool refusedForUnsavedDocument();
    void readGitHeadAndRemote();
    // Runs git's continue, skip or abort of the operation in progress.
    void runSequenceStep(const QString &step);
    // Makes the file's text on disk its saved baseline (with its date) and returns it.
    QString takeDiskTextAsSaved(const QUrl &fileURL);

    // After git changed the repository outside the window: the diff shown
    // closes when its file has no change left and is read again otherwise.
    void followShownDiff();

    QuelboGitWorkingTreeController &workingTree_;
    QuelboGitRepositoryWatcher *watcher_ = nullptr;
    bool repositoryChangedOutside_ = false;
    State state_;
    // Only the answers asked for since the newest reload are kept.
    quint64 historyGeneration_ = 0;
    bool historyReloading_ = false;
    QHash<qint64, GitCommit> loadedCommits_; // by row
    QSet<qint64> pagesOnTheirWay_;
};
