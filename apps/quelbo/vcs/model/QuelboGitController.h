#pragma once

#include "apps/quelbo/workspace/model/QuelboHelperBackedController.h"

#include "libs/helper_protocol/QuelboGitChange.h"
#include "libs/helper_protocol/QuelboHelperGitTypes.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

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
        QList<GitCommit> gitCommits;
        // The last history answer filled what was asked: older commits may follow.
        bool gitHistoryContinues = false;
        std::optional<GitCommit> selectedGitCommit;
        QString selectedGitCommitDiff;
        bool gitBranchCreationPresented = false;
        QString newGitBranchName;
    };

    // The working tree's status is reloaded after the operations that change it.
    QuelboGitController(QuelboWorkspaceModel &model, QuelboGitWorkingTreeController &workingTree, QObject *parent);

    const State &state() const { return state_; }
    QList<GitBranch> gitBranches() const { return state_.gitBranches; }

    // ---- Status, branches and history ----------------------------------------------------
    // Loads the working tree's status, then the history and the branches;
    // calls `finished` once, however the load ends.
    void reloadGitStatus(std::function<void()> finished);
    void refreshGitBranches();
    // Reloads the history from the newest commit, as many commits as are
    // listed now (at least a first page), so a reload keeps the list's length.
    void loadGitHistory();
    // Asks for the next page of older commits when there may be some and no
    // page is on its way. The Helper answers from the newest commit on, so a
    // page is asked as the loaded commits plus as many again (at least a
    // first page's worth): reaching the end of a long history takes a few
    // requests, not one per hundred commits.
    void loadMoreGitHistory();
    // Asks for the whole history at once (as much as the Helper gives in one
    // answer), when the user wants its end.
    void loadWholeGitHistory();
    static constexpr qint64 gitHistoryPageSize = 100;
    static qint64 nextGitHistoryLimit(qint64 loaded);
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
    void pushGit();
    void fetchGit();
    void pullGit(bool rebase);
    void switchGitBranch(const GitBranch &branch);
    void mergeGitBranch(const GitBranch &branch);
    void abortGitMergeOrRebase();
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

private:
    void reloadAfterGitOperation(std::function<void()> done);
    using GitTextRequest = std::function<QuelboHelperClient::Result<QString>(QuelboHelperClient &, const QUrl &project)>;
    // An operation of one request that answers with text: on success its
    // trimmed output, or the fallback, is the status line and `after` runs.
    void runGitTextOperation(const QString &progress, bool refreshAfter, GitTextRequest send, const QString &fallback,
                             std::function<void()> after);
    // Refuses (true) with the save sentence when the selected document has unsaved edits.
    bool refusedForUnsavedDocument();
    void readGitHeadAndRemote();
    void requestGitHistory(qint64 limit);
    // Makes the file's text on disk its saved baseline (with its date) and returns it.
    QString takeDiskTextAsSaved(const QUrl &fileURL);

    QuelboGitWorkingTreeController &workingTree_;
    State state_;
    // Only the newest history request's answer is kept.
    quint64 historyGeneration_ = 0;
    bool historyLoading_ = false;
    qint64 requestedLimit_ = 0; // of the request on its way
};
