#pragma once

#include "apps/quelbo/helper_client/QuelboHelperCancellation.h"
#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperGitTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The git requests of the Helper client: one command channel
// ("v1/git/command") and the operations built on it.
class QuelboHelperGitClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using GitChange = QuelboHelperWire::GitChange;
    using GitBranch = QuelboHelperWire::GitBranch;
    using GitCommit = QuelboHelperWire::GitCommit;
    using GitMergePayload = QuelboHelperWire::GitMergePayload;
    using GitCommandRequest = QuelboHelperWire::GitCommandRequest;
    using GitCommandResponse = QuelboHelperWire::GitCommandResponse;
    // The caller's task; cancelling it while a git command is pending asks
    // the Helper to stop that command.
    using GitCancellation = std::shared_ptr<QuelboHelperCancellation>;

    // --- Command channel ----------------------------------------------------
    // POSTs "v1/git/command"; git's standard output when the Helper ran it.
    // The time-out is the command's deadline: past it the command is stopped.
    Result<QByteArray> command(const GitCommandRequest &request, double timeout) const;
    // Asks the Helper to stop a pending git command; failures are logged.
    void cancelRequest(const QString &requestID) const;

    // --- Operations (a task cancelled before the start sends nothing) -------
    Result<void> initialize(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QList<GitChange>> status(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> commit(const QUrl &projectURL, const QString &message, bool amend,
                           const GitCancellation &cancellation = {}) const;
    // Commits exactly `paths` (relative to the project), staging what of
    // them is not staged yet; whatever else was staged stays staged, and a
    // failed commit leaves the index as it was.
    Result<QString> commitPaths(const QUrl &projectURL, const QString &message, bool amend, const QList<QString> &paths,
                                const GitCancellation &cancellation = {}) const;
    // The whole message of the last commit; empty without one.
    Result<QString> lastCommitMessage(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<void> stage(const QUrl &projectURL, const QList<QString> &paths, bool stage,
                       const GitCancellation &cancellation = {}) const;
    Result<void> markConflictResolved(const QUrl &projectURL, const QString &path,
                                      const GitCancellation &cancellation = {}) const;
    Result<void> discard(const QUrl &projectURL, const QList<QString> &paths,
                         const GitCancellation &cancellation = {}) const;
    Result<QString> push(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> fetch(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> pull(const QUrl &projectURL, bool rebase, const GitCancellation &cancellation = {}) const;
    Result<QList<GitBranch>> branches(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> checkout(const QUrl &projectURL, const GitBranch &branch,
                             const GitCancellation &cancellation = {}) const;
    Result<QString> createBranch(const QUrl &projectURL, const QString &name,
                                 const GitCancellation &cancellation = {}) const;
    Result<GitMergePayload> merge(const QUrl &projectURL, const GitBranch &branch,
                                  const GitCancellation &cancellation = {}) const;
    Result<QString> mergeAbort(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> rebaseAbort(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    // Continues, skips or aborts a merge, rebase, cherry-pick or revert that
    // stopped: `command` is git's ("merge", "rebase", "cherry-pick",
    // "revert"), `step` "continue", "skip" or "abort".
    Result<QString> sequenceStep(const QUrl &projectURL, const QString &command, const QString &step,
                                 const GitCancellation &cancellation = {}) const;
    // Up to `limit` commits of the history, newest first, after passing over
    // the `skip` newest.
    Result<QList<GitCommit>> history(const QUrl &projectURL, qint64 limit, qint64 skip = 0,
                                     const GitCancellation &cancellation = {}) const;
    // How many commits the history holds (none without a first commit).
    Result<qint64> historyCount(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> commitDiff(const QUrl &projectURL, const QString &hash,
                               const GitCancellation &cancellation = {}) const;
    // The file as committed at HEAD; a file holding a zero byte is refused.
    Result<QString> fileAtHead(const QUrl &projectURL, const QString &path,
                               const GitCancellation &cancellation = {}) const;
    // Clones into destinationURL; parentURL is the folder that receives it.
    Result<void> clone(const QUrl &parentURL, const QString &repositoryAddress, const QUrl &destinationURL,
                       const GitCancellation &cancellation = {}) const;

    // The entries of "git status --porcelain -z" output.
    static QList<GitChange> parseGitStatusEntries(const QByteArray &output);

private:
    using Check = std::function<std::optional<Error>()>;
    // Whether a path a request names may reach git for the project at projectPath.
    using PathCheck = bool (*)(const QString &projectPath, const QString &path);

    // Sends the request once the cancellation, the version gate and the
    // check let it go; git's output.
    Result<QByteArray> runOperation(GitCommandRequest request, const std::optional<QString> &minimumVersion,
                                    double timeout, const GitCancellation &cancellation,
                                    const Check &check = {}) const;
    // The same with git's output read as the operation's result: nothing
    // (void) or git's text (QString).
    template <typename T>
    Result<T> runAs(const GitCommandRequest &request, const std::optional<QString> &minimumVersion, double timeout,
                    const GitCancellation &cancellation, const Check &check = {}) const;
    // An operation on paths of the project: no paths need no request, and a
    // path that fails `acceptable` sends nothing.
    Result<void> pathsOperation(const QUrl &projectURL, const char *operation, const QList<QString> &paths,
                                PathCheck acceptable, const std::optional<QString> &minimumVersion, double timeout,
                                const GitCancellation &cancellation) const;
};
