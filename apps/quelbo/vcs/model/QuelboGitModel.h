#pragma once

#include "apps/quelbo/vcs/QuelboGitWorkingTreeDiffState.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryState.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// What a project window shows of its Git repository: the status line, the
// branch and remote, the changed and conflicted paths with the commit
// choice, the commit form, the running operation and the two comparison
// panes. It changes only through its operations, each followed by
// changed(). The branch and remote are read from the repository's files
// here; the status itself is loaded by the window's Git controllers,
// which report back through these operations.
class QuelboGitModel : public QObject {
    Q_OBJECT
public:
    struct State {
        QString gitStatus = QStringLiteral("Checking repository\u2026");
        QString gitBranch = QStringLiteral("\u2014");
        std::optional<QString> gitRemoteURL;
        // HEAD names a commit, not a branch: there is nothing to push.
        bool gitHeadDetached = false;
        QStringList gitChangedPaths;
        QStringList gitConflictPaths;
        QSet<QString> selectedGitPaths;
        std::optional<QUrl> gitFileReloadConflictURL;
        bool gitStatusNeedsRefresh = true;
        bool gitStatusRefreshing = false;
        qint64 gitStatusGeneration = 0;
        bool gitRefreshRequested = false;
        QuelboGitWorkingTreeDiffState gitWorkingTreeDiffState;
        qint64 gitWorkingTreeDiffGeneration = 0;
        QuelboLocalHistoryState localHistoryState;
        QString gitCommitMessage;
        bool gitAmend = false;
        bool gitOperationInProgress = false;
    };

    struct Hooks {
        // Loads the status for `generation` and calls `finished` once,
        // however the load ends; false while the window has nothing that
        // loads it (the folder is then only checked for a repository).
        std::function<bool(qint64 generation, std::function<void()> finished)> loadStatus;
    };

    explicit QuelboGitModel(const QUrl &projectURL, Hooks hooks = {}, QObject *parent = nullptr);

    const State &state() const { return state_; }

    // ---- The status load ------------------------------------------------------
    // Reads the branch and remote at once and loads the status on the next
    // turn of the event loop; requests during a load collapse into one more.
    void refreshStatus();
    // The branch and remote as the repository's files name them now.
    void readHead();
    // The generation a new load answers for, or none when one runs already
    // (the request then collapses into one further load).
    std::optional<qint64> beginStatusRefresh();
    // True when a load was asked for meanwhile and should start now.
    bool finishStatusRefresh(qint64 generation);
    // Loads still running no longer count as up to date.
    void invalidateStatus();
    void setHead(const QString &branch, const std::optional<QString> &remoteURL, bool detached = false);
    void setStatusLine(const QString &status);
    // A folder without a repository: the line says so and no path is listed.
    void showNotARepository();
    void clearChanges();
    void publishStatus(const QStringList &changedPaths, const QStringList &conflictPaths,
                       const QSet<QString> &selectedPaths, const QString &summary);
    void setConflicts(const QStringList &paths, const QString &status);
    void forgetConflicts();

    // ---- The commit form ----------------------------------------------------------
    void setPathSelected(const QString &path, bool selected);
    void togglePathSelected(const QString &path);
    void setSelectedPaths(const QSet<QString> &paths);
    void deselectPaths(const QStringList &paths);
    void setCommitMessage(const QString &message);
    void setAmend(bool amend);
    // A commit was made: the form empties and the line shows Git's answer.
    void finishCommit(const QString &status);

    // ---- Operations, one at a time ---------------------------------------------
    // False while another runs; otherwise it runs with `progress` as the line.
    bool beginOperation(const QString &progress);
    void endOperation();

    // ---- The open file that Git changed under unsaved edits ----------------
    void setReloadConflict(const QUrl &fileURL);
    void clearReloadConflict();

    // ---- Comparison panes -----------------------------------------------------
    // Both panes hidden; a diff still loading is dropped when it arrives.
    void hideComparisons();
    void hideWorkingTreeDiff();
    // The diff pane shows the file loading (the history pane hides); gives
    // the generation its answer must carry.
    qint64 beginWorkingTreeDiff(const QUrl &fileURL, const QString &path);
    // The answer of a load, unless a newer one started.
    void finishWorkingTreeDiff(qint64 generation, const QuelboGitWorkingTreeDiffState &diff);
    void setLocalHistory(const QuelboLocalHistoryState &history);

Q_SIGNALS:
    void changed();

private:
    QUrl projectURL_;
    Hooks hooks_;
    State state_;
};
