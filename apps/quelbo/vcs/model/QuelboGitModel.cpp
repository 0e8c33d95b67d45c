/*
 * Holds the window's Git display state in one struct and changes it through small operations that
 * write their fields first and emit changed() afterwards, so a listener reads a finished state. A
 * status load runs from refreshStatus() through the loadStatus hook to finishStatusRefresh(), and
 * a request made meanwhile is remembered and started when that load ends. Two generation counters
 * tell current answers from outdated ones: one for the status, raised by invalidateStatus(), and
 * one for the working-tree diff, raised whenever a diff starts or is hidden. beginOperation() and
 * endOperation() bracket a Git operation and must be paired once the first has returned true.
 */
#include "QuelboGitModel.h"

#include "apps/quelbo/foundation/QuelboEscapeStripper.h"
#include "apps/quelbo/foundation/QuelboGitRepositoryFiles.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

QuelboGitModel::QuelboGitModel(const QUrl &projectURL, Hooks hooks, QObject *parent)
    : QObject(parent), projectURL_(projectURL), hooks_(std::move(hooks))
{
}

void QuelboGitModel::refreshStatus()
{
    // None means a load is already running; the request has been noted there, and the end of that
    // load starts the next one.
    const auto generation = beginStatusRefresh();
    if (!generation)
        return;
    readHead();
    // The model is the timer's context object, so the call is dropped if the model is destroyed
    // before the next turn.
    QTimer::singleShot(0, this, [this, generation = *generation] {
        // The load may end after the model is gone, so its callback holds a guarded pointer
        // instead of a bare `this`.
        const QPointer<QuelboGitModel> self(this);
        auto finished = [self, generation] {
            if (self && self->finishStatusRefresh(generation))
                self->refreshStatus();
        };
        if (hooks_.loadStatus && hooks_.loadStatus(generation, finished))
            return;
        // Reached without a hook or when the hook declined. The check accepts a .git file as well
        // as a folder.
        if (!QFileInfo::exists(projectURL_.toLocalFile() + QStringLiteral("/.git")))
            showNotARepository();
        // The load must be closed on this path too: gitStatusRefreshing would otherwise stay set
        // and later requests would only be noted, never started.
        finished();
    });
}

void QuelboGitModel::readHead()
{
    const QString folder = projectURL_.toLocalFile();
    setHead(QuelboGitRepositoryFiles::headBranch(folder), QuelboGitRepositoryFiles::originRemoteURL(folder),
            QuelboGitRepositoryFiles::headIsDetached(folder));
}

std::optional<qint64> QuelboGitModel::beginStatusRefresh()
{
    if (state_.gitStatusRefreshing) {
        // A flag, not a count: three requests during one load lead to one further load.
        state_.gitRefreshRequested = true;
        return std::nullopt;
    }
    state_.gitStatusRefreshing = true;
    Q_EMIT changed();
    return state_.gitStatusGeneration;
}

bool QuelboGitModel::finishStatusRefresh(qint64 generation)
{
    state_.gitStatusRefreshing = false;
    // A load begun at generation 4 and overtaken by invalidateStatus(), which makes it 5, ends
    // here with 4, so the status still counts as needing a refresh.
    if (state_.gitStatusGeneration == generation)
        state_.gitStatusNeedsRefresh = false;
    const bool again = std::exchange(state_.gitRefreshRequested, false);
    Q_EMIT changed();
    return again;
}

void QuelboGitModel::invalidateStatus()
{
    // Starts no load itself; it only makes the answer of a running one count as outdated.
    ++state_.gitStatusGeneration;
    state_.gitStatusNeedsRefresh = true;
    Q_EMIT changed();
}

void QuelboGitModel::setHead(const QString &branch, const std::optional<QString> &remoteURL, bool detached)
{
    state_.gitBranch = branch;
    state_.gitRemoteURL = remoteURL;
    state_.gitHeadDetached = detached;
    Q_EMIT changed();
}

void QuelboGitModel::setStatusLine(const QString &status)
{
    // Git writes its progress for a terminal; the line shows what one would.
    state_.gitStatus = QuelboEscapeStripper::asShown(status);
    Q_EMIT changed();
}

void QuelboGitModel::showNotARepository()
{
    state_.gitStatus = QStringLiteral("Not a Git repository");
    // Emits changed() for the new status line as well.
    clearChanges();
}

void QuelboGitModel::clearChanges()
{
    state_.gitChangedPaths.clear();
    state_.selectedGitPaths.clear();
    state_.gitConflictPaths.clear();
    Q_EMIT changed();
}

void QuelboGitModel::publishStatus(const QStringList &changedPaths, const QStringList &conflictPaths,
                                   const QSet<QString> &selectedPaths, const QString &summary)
{
    // The four fields go in under one changed(), so no listener sees new paths beside an old
    // selection or summary.
    state_.gitChangedPaths = changedPaths;
    state_.gitConflictPaths = conflictPaths;
    state_.selectedGitPaths = selectedPaths;
    state_.gitStatus = summary;
    Q_EMIT changed();
}

void QuelboGitModel::setConflicts(const QStringList &paths, const QString &status)
{
    state_.gitConflictPaths = paths;
    state_.gitStatus = status;
    Q_EMIT changed();
}

void QuelboGitModel::forgetConflicts()
{
    state_.gitConflictPaths.clear();
    Q_EMIT changed();
}

void QuelboGitModel::setPathSelected(const QString &path, bool selected)
{
    if (selected)
        state_.selectedGitPaths.insert(path);
    else
        state_.selectedGitPaths.remove(path);
    Q_EMIT changed();
}

void QuelboGitModel::togglePathSelected(const QString &path)
{
    setPathSelected(path, !state_.selectedGitPaths.contains(path));
}

void QuelboGitModel::setSelectedPaths(const QSet<QString> &paths)
{
    state_.selectedGitPaths = paths;
    Q_EMIT changed();
}

void QuelboGitModel::deselectPaths(const QStringList &paths)
{
    for (const QString &path : paths)
        state_.selectedGitPaths.remove(path);
    Q_EMIT changed();
}

void QuelboGitModel::setCommitMessage(const QString &message)
{
    state_.gitCommitMessage = message;
    Q_EMIT changed();
}

void QuelboGitModel::setAmend(bool amend)
{
    state_.gitAmend = amend;
    Q_EMIT changed();
}

void QuelboGitModel::finishCommit(const QString &status)
{
    state_.gitCommitMessage.clear();
    state_.gitAmend = false;
    state_.selectedGitPaths.clear();
    state_.gitStatus = QuelboEscapeStripper::asShown(status);
    Q_EMIT changed();
}

bool QuelboGitModel::beginOperation(const QString &progress)
{
    // A refused caller leaves the running operation's progress line as it is, and must not call
    // endOperation().
    if (state_.gitOperationInProgress)
        return false;
    state_.gitOperationInProgress = true;
    state_.gitStatus = progress;
    Q_EMIT changed();
    return true;
}

void QuelboGitModel::endOperation()
{
    state_.gitOperationInProgress = false;
    Q_EMIT changed();
}

void QuelboGitModel::setReloadConflict(const QUrl &fileURL)
{
    state_.gitFileReloadConflictURL = fileURL;
    Q_EMIT changed();
}

void QuelboGitModel::clearReloadConflict()
{
    state_.gitFileReloadConflictURL.reset();
    Q_EMIT changed();
}

void QuelboGitModel::hideComparisons()
{
    // Raising the generation makes the answer of a diff still loading fail the check in
    // finishWorkingTreeDiff(), so it cannot reopen the pane.
    ++state_.gitWorkingTreeDiffGeneration;
    state_.gitWorkingTreeDiffState = QuelboGitWorkingTreeDiffState::hidden();
    state_.localHistoryState = QuelboLocalHistoryState::hidden();
    Q_EMIT changed();
}

void QuelboGitModel::hideWorkingTreeDiff()
{
    ++state_.gitWorkingTreeDiffGeneration;
    state_.gitWorkingTreeDiffState = QuelboGitWorkingTreeDiffState::hidden();
    Q_EMIT changed();
}

qint64 QuelboGitModel::beginWorkingTreeDiff(const QUrl &fileURL, const QString &path)
{
    state_.localHistoryState = QuelboLocalHistoryState::hidden();
    state_.gitWorkingTreeDiffState = QuelboGitWorkingTreeDiffState::loading(fileURL, path);
    // With the counter at 7, a first diff gets 8 and a second gets 9; the first answer then
    // carries 8 and is dropped, whichever order they arrive in.
    const qint64 generation = ++state_.gitWorkingTreeDiffGeneration;
    Q_EMIT changed();
    return generation;
}

void QuelboGitModel::finishWorkingTreeDiff(qint64 generation, const QuelboGitWorkingTreeDiffState &diff)
{
    if (generation != state_.gitWorkingTreeDiffGeneration)
        return;
    state_.gitWorkingTreeDiffState = diff;
    Q_EMIT changed();
}

void QuelboGitModel::setLocalHistory(const QuelboLocalHistoryState &history)
{
    state_.localHistoryState = history;
    Q_EMIT changed();
}
