#pragma once

#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"

#include <QList>
#include <QString>

#include <QUrl>

#include <functional>
#include <optional>

// The environment and services side of a window's model as the window's
// menus, status bar and gutter reach it: the project environment's status
// line and its preparation, and the Git branches, changes and operations.
// The environment and services model provides it. Main thread only.
class QuelboWorkspaceServicesModel {
public:
    struct GitBranch {
        QString fullName;
        QString name;
        bool isRemote = false;
        bool isCurrent = false;
        std::optional<QString> upstream;
        bool operator==(const GitBranch &) const = default;
    };
    struct GitChange {
        QString status;
        QString path; // relative to the project folder
        std::optional<QString> originalPath;
        bool operator==(const GitChange &) const = default;
    };

    virtual ~QuelboWorkspaceServicesModel() = default;

    // The environment line ("Python 3.11 · /p/.venv", "Project .venv not created") and its preparation.
    virtual QString environmentStatus() const = 0;
    virtual bool environmentPreparing() const = 0;
    virtual void prepareProjectEnvironment() = 0;
    virtual void installProjectDependencies() = 0;
    virtual void installProjectTool(const QString &package, const QString &displayName) = 0;

    virtual QList<GitBranch> gitBranches() const = 0;
    virtual QList<GitChange> gitChanges() const = 0;
    virtual std::optional<QuelboGitConflictOperation> gitConflictOperation() const = 0;
    virtual void showWorkingTreeDiff(const GitChange &change) = 0;
    virtual void showLocalHistory(const QUrl &fileURL) = 0;
    // Discards the working-tree changes of the change's path (and original
    // path), then reloads or closes the file's editor tab.
    virtual void discardGitChanges(const GitChange &change) = 0;

    // False (with the Helper sheet presented and the status written) when
    // the Helper is too old for branch and pull operations.
    virtual bool ensureHelperSupportsBranchOperations() = 0;
    enum class GitOperation { initialize, fetch, pull, pullWithRebase, push, abortMerge, abortRebase };
    // Runs one of the model's Git operations through runGitOperation.
    virtual void runGitOperation(GitOperation operation) = 0;
    virtual void switchGitBranch(const GitBranch &branch) = 0;
    virtual void mergeGitBranch(const GitBranch &branch) = 0;
    // The branch prompt: its name field and whether it is shown.
    virtual QString newGitBranchName() const = 0;
    virtual void setNewGitBranchName(const QString &name) = 0;
    virtual bool gitBranchCreationPresented() const = 0;
    virtual void setGitBranchCreationPresented(bool presented) = 0;
    virtual void createGitBranch() = 0;
    virtual void loadGitHistory() = 0;
    // The answers to "File Changed by Git".
    virtual void keepEditorChangesAfterGitChange() = 0;
    virtual void reloadSelectedFileFromDisk(const QUrl &fileURL) = 0;
    virtual void refreshDocker() = 0;
};
