#pragma once

#include "QuelboGitWindow.h"
#include "apps/quelbo/feature_host/QuelboHelperBackedController.h"

#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"
#include "libs/helper_protocol/QuelboGitChange.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The working tree of a project window's repository: its status (each
// changed file and the merge or rebase whose conflicts stand), the commit
// panel's selection, message and amend switch, and the two comparison panes
// (a file's working-tree diff, its local history and the snapshots in it).
// The status line, the changed and conflicted paths, the commit form and
// the panes themselves are the Git model's; the changes as Git reported
// them are kept here, and every change of them is followed by changed().
class QuelboGitWorkingTreeController : public QuelboHelperBackedController {
    Q_OBJECT
public:
    using GitChange = QuelboHelperWire::GitChange;

    struct State {
        QList<GitChange> gitChanges;
        std::optional<QuelboGitConflictOperation> gitConflictOperation;
    };

    QuelboGitWorkingTreeController(QuelboGitWindow window, QObject *parent);

    const State &state() const { return state_; }
    QList<GitChange> gitChanges() const { return state_.gitChanges; }
    std::optional<QuelboGitConflictOperation> gitConflictOperation() const { return state_.gitConflictOperation; }
    // The change of one file, found under its new or old path.
    std::optional<GitChange> gitChange(const QUrl &fileURL) const;

    // ---- Status ------------------------------------------------------------------------
    enum class StatusLoad { notARepository, read, failed };
    // Reads the status: a folder without a repository and a failed read
    // both empty the changes; `finished` gets which it was.
    void loadStatus(std::function<void(StatusLoad)> finished);
    // Takes a status reply: the changes, the conflicts' operation, and what
    // the Git model lists and ticks.
    void applyGitStatus(const QList<GitChange> &changes);
    // The merge or rebase the working tree is in after an operation, or none.
    void setConflictOperation(std::optional<QuelboGitConflictOperation> operation);
    // After a switch or an abort: no operation is in conflict any more.
    void forgetConflicts();

    // ---- The commit panel ----------------------------------------------------------------
    void setGitPathSelected(const QString &path, bool selected);
    // Ticks every change that is not conflicted, or none.
    void selectAllGitChanges(bool on);
    void setGitCommitMessage(const QString &message);
    void setGitAmend(bool amend);

    // ---- Comparison panes ----------------------------------------------------------------
    void showWorkingTreeDiff(const GitChange &change);
    void loadWorkingTreeDiff(const QUrl &fileURL, const QString &path, bool isNewFile, const QString &originalPath);
    void showLocalHistory(const QUrl &fileURL);
    void loadLocalHistory(const QUrl &fileURL, const QString &path);
    void selectLocalHistorySnapshot(const QString &contentHash);
    void compareLocalHistorySnapshot(const QString &contentHash);
    // Puts a saved version of the file whose local history is showing back
    // into that file. Unsaved edits in the editor are asked about first (or
    // saved, when the window saves by itself); then the version is written
    // over the file, the editor reloads it and the editor returns in place
    // of the history. A version whose text has not been read yet is not
    // restored.
    void restoreLocalHistorySnapshot(const QString &contentHash);
    // Closes the local history, returning the area to the editor.
    void hideLocalHistory();

private:
    QuelboGitWindow window_;
    // Empties the changes, selection and conflicts of a status that could not be read.
    void clearGitChanges();

    State state_;
    // The status sentence last published, to tell it from an operation's words.
    QString lastSummary_;
};
