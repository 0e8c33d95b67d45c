/*
 * Turns each git operation into one JSON request to the Helper and turns the reply back into text,
 * a count or lists of entries. A public operation fills a request and hands it, with a minimum
 * Helper version, a timeout and often a check, to runOperation, directly or through runAs. That
 * step does the cancellation, version and argument checks, gives the request its ID, registers the
 * stop for a later cancel, and calls command, which sends and waits. Failures at any stage come
 * back as an error value, so parsing starts only from output of a command the Helper reported as
 * ok.
 */
#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"
#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "libs/helper_protocol/QuelboHelperGitRefs.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboPathContainment.h"
#include "apps/quelbo/helper_client/QuelboHelperClientLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <type_traits>

using QuelboHelperText::hasControlCharacter;
using QuelboHelperText::trimmed;

namespace {

using Code = QuelboExternalHelperErrorCode;

// The exit status is present only when git itself ran and failed. Refusals decided in this client,
// such as an empty commit message, and the timeout message leave it unset, so a caller can tell
// the two apart.
QuelboExternalHelperError gitFailure(const QString &message, std::optional<int> exitStatus = std::nullopt)
{
    return QuelboExternalHelperError::make(Code::gitFailed, message, exitStatus);
}

const QString invalidPathText = QStringLiteral("Git received an invalid project path.");

// Both ways of stopping a command post here: the direct one in cancelRequest after a timeout, and
// the detached one that runOperation prepares for a cancelled task. They share the body and the
// failure log too, so a change to the protocol is made once.
const QString stopPath = QStringLiteral("v1/python/stop");

QJsonObject stopBody(const QString &requestID)
{
    return QJsonObject{{QStringLiteral("requestID"), requestID}};
}

// A failed stop is only logged, because neither route has a caller to report to: one is already
// returning the timeout error, the other runs on the request pool.
void logStopFailure(const QString &requestID, const QuelboHelperTransportResult &reply)
{
    if (!reply)
        ALog(quelboHelperClientLog()).log(QStringLiteral("[Helper] Failed to cancel Git request ") + requestID + QStringLiteral(": ")
                               + reply.error().errorDescription(),
                           QuelboLogLevel::warning);
}

// Components between "/" separators, empty ones ignored.
bool hasParentComponent(const QString &path)
{
    const auto parts = QStringView(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QStringView part : parts) {
        // The whole component must match, so "a/../b" has a parent component while "notes..txt"
        // has none.
        if (part == QLatin1String(".."))
            return true;
    }
    return false;
}

// A path, relative to the project or absolute, that ends up outside it
// (decided on canonical paths, so a path that no longer exists, a deleted
// file, still counts as inside).
bool leavesRepository(const QString &projectPath, const QString &path)
{
    // For a project at "/work/app", "src/a.cpp" becomes "/work/app/src/a.cpp", while
    // "/work/app/src/a.cpp" is taken as it is. Both forms then go through the same containment
    // test.
    const QString absolute = QDir::isAbsolutePath(path) ? path : projectPath + QLatin1Char('/') + path;
    return !QuelboPathContainment::isInside(absolute, projectPath);
}

// The checks every staged path passes; an option-like path or one outside
// the repository would reach git as something other than a path.
bool isAcceptableStagePath(const QString &projectPath, const QString &path)
{
    // The order matters for cost and meaning: the text tests come first and short-circuit, so the
    // containment test sees only a non-empty path without control characters. An absolute path
    // inside the project passes here.
    return !path.isEmpty() && !hasControlCharacter(path) && !path.startsWith(QLatin1Char('-'))
           && !leavesRepository(projectPath, path);
}

// Narrower than the stage rule: absolute paths are refused even inside the project, and so is any
// ".." component, even where the path would resolve inside. "src/../a.txt" therefore passes
// isAcceptableStagePath but not this.
bool isAcceptableRelativePath(const QString &projectPath, const QString &path)
{
    return isAcceptableStagePath(projectPath, path) && !path.startsWith(QLatin1Char('/')) && !hasParentComponent(path);
}

QString utf8Text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

// Sends one request and waits for its reply, mapping each outcome to either git's output or one
// kind of error. It runs no version gate, argument check or cancellation check; runOperation does
// that first. The request needs its requestID already set, since the stop after a timeout finds
// the command by it.
QuelboHelperGitClient::Result<QByteArray>
QuelboHelperGitClient::command(const GitCommandRequest &request, double timeout) const
{
    const auto reply = client_.send(client_.makeJsonRequest(QStringLiteral("v1/git/command"), QStringLiteral("POST"),
                                                            request.toJson(), timeout));
    if (!reply) {
        const Error &error = reply.error();
        // An error of the Helper's own is passed on unchanged. What remains is a transport
        // failure, where a timeout is told apart because the command may still be running and has
        // to be stopped; the rest is reported as the Helper being unavailable.
        if (error.isHelperError())
            return std::unexpected(error);
        if (error.code == Code::timedOut) {
            // The stop is sent on this thread before returning, with its own timeout of 3, so a
            // timed-out call can last a little longer than the timeout it was given.
            cancelRequest(request.requestID);
            return std::unexpected(gitFailure(QStringLiteral("The Git request timed out and was cancelled.")));
        }
        return std::unexpected(Error::unavailable());
    }
    // The status is judged before the body is decoded. Otherwise a refused request, whose body
    // need not be a command response, would be reported as an invalid response and its real cause
    // lost.
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::versioned, reply->response.statusCode))
        return std::unexpected(*error);
    const auto response = QuelboJson::decode<GitCommandResponse>(reply->body);
    if (!response)
        return std::unexpected(Error::invalidResponse());
    // The ok flag decides, not the exit code. The text is turned back into bytes because the
    // parsers for status, branches and history split it at zero bytes.
    if (response->ok)
        return response->stdoutText.toUtf8();
    // Git's own words are preferred. With exit code 128 and stderr "fatal: bad\n", the error reads
    // "fatal: bad" and carries 128; with exit code 1 and a blank stderr, it reads "Git command
    // failed (exit code 1)." and carries 1.
    const QString message = trimmed(response->stderrText);
    if (!message.isEmpty())
        return std::unexpected(gitFailure(message, response->exitCode));
    return std::unexpected(gitFailure(QStringLiteral("Git command failed (exit code %1).").arg(response->exitCode),
                                      response->exitCode));
}

void QuelboHelperGitClient::cancelRequest(const QString &requestID) const
{
    logStopFailure(requestID, client_.send(client_.makeJsonRequest(stopPath, QStringLiteral("POST"), stopBody(requestID), 3)));
}

// The common path of the operations. The request is taken by value so that the ID can be written
// into it without touching the caller's copy. The steps run in a fixed order: cancellation,
// version gate, check, cancellation again, ID, stop registration, send. A Helper that is too old
// is thus reported before a bad argument is.
QuelboHelperGitClient::Result<QByteArray>
QuelboHelperGitClient::runOperation(GitCommandRequest request, const std::optional<QString> &minimumVersion,
                                    double timeout, const GitCancellation &cancellation,
                                    const Check &check) const
{
    // A task cancelled before its operation starts sends nothing at all.
    if (cancellation && cancellation->isCancelled())
        return std::unexpected(Error::make(Code::cancelled));
    // Without a minimum version the gate is skipped, so operations passing nullopt work with
    // whatever Helper version is connected.
    if (minimumVersion) {
        if (auto gate = client_.requireHelperVersion(*minimumVersion); !gate)
            return std::unexpected(gate.error());
    }
    if (check) {
        if (auto failure = check())
            return std::unexpected(*failure);
    }
    // Asked a second time because the version gate and the check can take time, and a cancel that
    // came in meanwhile should still keep the command from being sent.
    if (cancellation && cancellation->isCancelled())
        return std::unexpected(Error::make(Code::cancelled));
    // A new ID for each run, set before the stop body is built: the command and its stop must
    // carry the same ID for the Helper to match them. The string is copied out so that the log
    // callback owns its own and does not depend on this call's request.
    request.requestID = QuelboHelperFamilySupport::newRequestID();
    const QString requestID = request.requestID;
    // The stop reaches the Helper by the transport alone: a cancel may come
    // in after this operation, or the client, is gone.
    auto stop = client_.detachedPost(stopPath, stopBody(requestID), 3,
                                     [requestID](const QuelboHelperTransportResult &reply) { logStopFailure(requestID, reply); });
    // The scope ends with the command, which holds the client and so its pool.
    const QuelboHelperCancellationScope scope(cancellation, [stop, pool = client_.requestPool()] {
        // Asks the Helper to stop the command; the pending wait ends with
        // whatever the Helper then answers.
        pool->start(stop);
    });
    // The scope has to be alive during this call. Moving the call before it, or the scope into an
    // inner block, would leave a pending command that a cancel cannot reach.
    return command(request, timeout);
}

namespace {

// Fills what every operation needs and leaves the requestID to runOperation. QUrl::path() gives
// the decoded path, so a folder written with "%20" in the URL reaches the Helper with a real
// space.
QuelboHelperWire::GitCommandRequest gitRequest(const QUrl &projectURL, const char *operation)
{
    QuelboHelperWire::GitCommandRequest request;
    request.projectPath = projectURL.path();
    request.operation = QString::fromLatin1(operation);
    return request;
}

} // namespace

// Defined in the source file, so it can be instantiated only here; as a private member it is
// called by the operations below. Those that parse their output call runOperation instead.
template <typename T>
QuelboHelperGitClient::Result<T>
QuelboHelperGitClient::runAs(const GitCommandRequest &request, const std::optional<QString> &minimumVersion,
                                 double timeout, const GitCancellation &cancellation, const Check &check) const
{
    auto output = runOperation(request, minimumVersion, timeout, cancellation, check);
    if (!output)
        return std::unexpected(output.error());
    // The branch is chosen at compile time because a void result cannot be built from text. For
    // void, {} means success and git's output is dropped.
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return utf8Text(*output);
}

QuelboHelperGitClient::Result<void> QuelboHelperGitClient::initialize(const QUrl &projectURL,
                                                                      const GitCancellation &cancellation) const
{
    return runAs<void>(gitRequest(projectURL, "initialize"), std::nullopt, 35, cancellation);
}

QuelboHelperGitClient::Result<QList<QuelboHelperGitClient::GitChange>>
QuelboHelperGitClient::status(const QUrl &projectURL, const GitCancellation &cancellation) const
{
    auto output = runOperation(gitRequest(projectURL, "status"), std::nullopt, 20, cancellation);
    if (!output)
        return std::unexpected(output.error());
    // An empty output, as for a project without changes, gives an empty list and not an error.
    return parseGitStatusEntries(*output);
}

QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::commit(const QUrl &projectURL,
                                                                     const QString &message, bool amend,
                                                                     const GitCancellation &cancellation) const
{
    const QString trimmedMessage = trimmed(message);
    auto request = gitRequest(projectURL, "commit");
    request.message = trimmedMessage;
    request.amend = amend;
    // The check captures locals by reference. That holds because runOperation calls it before
    // returning and does not keep it; a check that outlived the call would need copies. The
    // trimmed message is the one tested and sent, so a message of spaces and line breaks is
    // refused.
    return runAs<QString>(request, std::nullopt, 65, cancellation, [&]() -> std::optional<Error> {
        if (trimmedMessage.isEmpty())
            return gitFailure(QStringLiteral("Enter a commit message first."));
        return std::nullopt;
    });
}

// Uses the same "commit" operation as commit, told apart by the paths in the request. The version
// gate matters for that reason: without it, nothing here would stop such a request from going to a
// Helper older than 0.6.0.
QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::commitPaths(const QUrl &projectURL, const QString &message,
                                                                          bool amend, const QList<QString> &paths,
                                                                          const GitCancellation &cancellation) const
{
    const QString trimmedMessage = trimmed(message);
    auto request = gitRequest(projectURL, "commit");
    request.message = trimmedMessage;
    request.amend = amend;
    request.paths = paths;
    const QString projectPath = projectURL.path();
    return runAs<QString>(request, QStringLiteral("0.6.0"), 65, cancellation, [&]() -> std::optional<Error> {
        if (trimmedMessage.isEmpty())
            return gitFailure(QStringLiteral("Enter a commit message first."));
        // One unacceptable path refuses the whole commit, so no part of the list is committed
        // alone.
        for (const QString &path : paths)
            if (!isAcceptableRelativePath(projectPath, path))
                return gitFailure(invalidPathText);
        return std::nullopt;
    });
}

QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::lastCommitMessage(const QUrl &projectURL,
                                                                                const GitCancellation &cancellation) const
{
    return runAs<QString>(gitRequest(projectURL, "last-commit-message"), QStringLiteral("0.6.0"), 35, cancellation);
}

QuelboHelperGitClient::Result<void>
QuelboHelperGitClient::pathsOperation(const QUrl &projectURL, const char *operation, const QList<QString> &paths,
                                      PathCheck acceptable, const std::optional<QString> &minimumVersion,
                                      double timeout, const GitCancellation &cancellation) const
{
    // No paths is success at once, before the cancellation and version checks, so even an already
    // cancelled task gets success here. It also keeps an empty list from reaching the Helper,
    // where its meaning would be up to the Helper.
    if (paths.isEmpty())
        return {};
    auto request = gitRequest(projectURL, operation);
    request.paths = paths;
    const QString projectPath = projectURL.path();
    // All paths are checked before anything is sent, so a bad third path leaves the first two
    // untouched as well.
    return runAs<void>(request, minimumVersion, timeout, cancellation, [&]() -> std::optional<Error> {
        for (const QString &path : paths) {
            if (!acceptable(projectPath, path))
                return gitFailure(invalidPathText);
        }
        return std::nullopt;
    });
}

// Staging and unstaging share one path rule, the wider one that also takes absolute paths inside
// the project.
QuelboHelperGitClient::Result<void> QuelboHelperGitClient::stage(const QUrl &projectURL,
                                                                 const QList<QString> &paths, bool stage,
                                                                 const GitCancellation &cancellation) const
{
    return pathsOperation(projectURL, stage ? "stage" : "unstage", paths, isAcceptableStagePath, std::nullopt, 35,
                          cancellation);
}

// Marks the conflict by staging the file, with the same "stage" operation as stage but the
// stricter relative path rule and a minimum version of 0.5.1.
QuelboHelperGitClient::Result<void>
QuelboHelperGitClient::markConflictResolved(const QUrl &projectURL, const QString &path,
                                            const GitCancellation &cancellation) const
{
    return pathsOperation(projectURL, "stage", QList<QString>{path}, isAcceptableRelativePath,
                          QStringLiteral("0.5.1"), 35, cancellation);
}

QuelboHelperGitClient::Result<void> QuelboHelperGitClient::discard(const QUrl &projectURL,
                                                                   const QList<QString> &paths,
                                                                   const GitCancellation &cancellation) const
{
    return pathsOperation(projectURL, "discard", paths, isAcceptableRelativePath, std::nullopt, 65, cancellation);
}

// Operations that talk to a remote (push, fetch, pull and clone) have a timeout of 605, against 20
// to 65 for most local ones; merge is local but gets 605 too. Past it, command asks the Helper to
// stop git.
QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::push(const QUrl &projectURL,
                                                                   const GitCancellation &cancellation) const
{
    return runAs<QString>(gitRequest(projectURL, "push"), std::nullopt, 605, cancellation);
}

QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::fetch(const QUrl &projectURL,
                                                                    const GitCancellation &cancellation) const
{
    return runAs<QString>(gitRequest(projectURL, "fetch"), QStringLiteral("0.5.0"), 605, cancellation);
}

QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::pull(const QUrl &projectURL, bool rebase,
                                                                   const GitCancellation &cancellation) const
{
    auto request = gitRequest(projectURL, "pull");
    request.rebase = rebase;
    return runAs<QString>(request, QStringLiteral("0.5.0"), 605, cancellation);
}

QuelboHelperGitClient::Result<QList<QuelboHelperGitClient::GitBranch>>
QuelboHelperGitClient::branches(const QUrl &projectURL, const GitCancellation &cancellation) const
{
    auto output = runOperation(gitRequest(projectURL, "branches"), QStringLiteral("0.5.0"), 35, cancellation);
    if (!output)
        return std::unexpected(output.error());
    return QuelboHelperWire::parseGitBranches(*output);
}

namespace {

// Branch names reach git as arguments: one whose short name reads as an
// option ("refs/heads/--orphan=wipe", which a cloned repository can hold) is refused.
std::optional<QuelboExternalHelperError> checkBranchName(const QString &name)
{
    if (QuelboHelperGitRefs::readsAsOption(name))
        return gitFailure(QStringLiteral("Enter a valid branch name."));
    return std::nullopt;
}

} // namespace

// The full name is both checked and sent. Keep the two the same: checking branch.name while
// sending fullName would test a string that git never gets.
QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::checkout(const QUrl &projectURL,
                                                                       const GitBranch &branch,
                                                                       const GitCancellation &cancellation) const
{
    auto request = gitRequest(projectURL, "checkout");
    request.branch = branch.fullName;
    return runAs<QString>(request, QStringLiteral("0.5.0"), 65, cancellation,
                          [&] { return checkBranchName(branch.fullName); });
}

QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::createBranch(const QUrl &projectURL,
                                                                           const QString &name,
                                                                           const GitCancellation &cancellation) const
{
    auto request = gitRequest(projectURL, "create-branch");
    request.branch = name;
    // Both refusals use the same text, so the user sees one message whichever rule the name
    // breaks.
    return runAs<QString>(request, QStringLiteral("0.5.0"), 65, cancellation, [&]() -> std::optional<Error> {
        // A new name must also be one git accepts for a branch.
        if (!QuelboHelperGitRefs::isValidBranchName(name))
            return gitFailure(QStringLiteral("Enter a valid branch name."));
        return checkBranchName(name);
    });
}

QuelboHelperGitClient::Result<QuelboHelperGitClient::GitMergePayload>
QuelboHelperGitClient::merge(const QUrl &projectURL, const GitBranch &branch,
                             const GitCancellation &cancellation) const
{
    auto request = gitRequest(projectURL, "merge");
    request.branch = branch.fullName;
    auto output = runOperation(request, QStringLiteral("0.5.0"), 605, cancellation,
                                  [&] { return checkBranchName(branch.fullName); });
    if (!output)
        return std::unexpected(output.error());
    // Unlike the other operations, merge gets JSON inside git's output text: the reply is decoded
    // once as a command response and its output again as the payload. Output that does not decode
    // is an invalid response, even though the command was ok.
    auto payload = QuelboJson::decode<GitMergePayload>(*output);
    if (!payload)
        return std::unexpected(Error::invalidResponse());
    return *payload;
}

QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::mergeAbort(const QUrl &projectURL,
                                                                         const GitCancellation &cancellation) const
{
    return runAs<QString>(gitRequest(projectURL, "merge-abort"), QStringLiteral("0.5.0"), 65, cancellation);
}

QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::rebaseAbort(const QUrl &projectURL,
                                                                          const GitCancellation &cancellation) const
{
    return runAs<QString>(gitRequest(projectURL, "rebase-abort"), QStringLiteral("0.5.1"), 65, cancellation);
}

// Builds the operation name from its two parts, so "rebase" and "continue" become
// "rebase-continue". "merge" with "abort" gives the same operation as mergeAbort, but under the
// gate for 0.6.0 instead of 0.5.0.
QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::sequenceStep(const QUrl &projectURL, const QString &command,
                                                                           const QString &step,
                                                                           const GitCancellation &cancellation) const
{
    static const QStringList commands{QStringLiteral("merge"), QStringLiteral("rebase"), QStringLiteral("cherry-pick"),
                                      QStringLiteral("revert")};
    static const QStringList steps{QStringLiteral("continue"), QStringLiteral("skip"), QStringLiteral("abort")};
    // The name is built before its parts are checked, which has no effect outside: the check runs
    // before sending, so an unknown part never leaves the client. The array must be a named
    // variable because gitRequest reads it through a pointer; gitRequest then makes its own copy.
    const QByteArray operation = (command + u'-' + step).toLatin1();
    return runAs<QString>(gitRequest(projectURL, operation.constData()), QStringLiteral("0.6.0"), 65, cancellation,
                          [&]() -> std::optional<Error> {
                              // An unknown step "drop" for "rebase" gives "Git cannot drop a
                              // rebase."
                              if (!commands.contains(command) || !steps.contains(step))
                                  return gitFailure(QStringLiteral("Git cannot %1 a %2.").arg(step, command));
                              return std::nullopt;
                          });
}

QuelboHelperGitClient::Result<QList<QuelboHelperGitClient::GitCommit>>
QuelboHelperGitClient::history(const QUrl &projectURL, qint64 limit, qint64 skip, const GitCancellation &cancellation) const
{
    auto request = gitRequest(projectURL, "history");
    request.limit = limit;
    if (skip > 0)
        request.skip = skip;
    auto output = runOperation(request, std::nullopt, 35, cancellation);
    if (!output)
        return std::unexpected(output.error());
    return QuelboHelperWire::parseGitHistory(*output);
}

QuelboHelperGitClient::Result<qint64> QuelboHelperGitClient::historyCount(const QUrl &projectURL,
                                                                          const GitCancellation &cancellation) const
{
    auto output = runOperation(gitRequest(projectURL, "history-count"), std::nullopt, 35, cancellation);
    if (!output)
        return std::unexpected(output.error());
    bool ok = false;
    // "42\n" gives 42. Empty or non-numeric text clears ok, and a negative number is refused too,
    // so callers get either a count of zero or more or an error.
    const qint64 count = output->trimmed().toLongLong(&ok);
    if (!ok || count < 0)
        return std::unexpected(Error::invalidResponse());
    return count;
}

QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::commitDiff(const QUrl &projectURL,
                                                                         const QString &hash,
                                                                         const GitCancellation &cancellation) const
{
    auto request = gitRequest(projectURL, "commit-diff");
    request.hash = hash;
    return runAs<QString>(request, std::nullopt, 65, cancellation, [&]() -> std::optional<Error> {
        // A hash reaches git as an argument: one that reads as an option is refused.
        if (hash.startsWith(QLatin1Char('-')))
            return gitFailure(QStringLiteral("Git received an invalid commit."));
        return std::nullopt;
    });
}

QuelboHelperGitClient::Result<QString> QuelboHelperGitClient::fileAtHead(const QUrl &projectURL,
                                                                         const QString &path,
                                                                         const GitCancellation &cancellation) const
{
    auto request = gitRequest(projectURL, "file-at-head");
    request.paths = QList<QString>{path};
    auto output = runOperation(request, std::nullopt, 35, cancellation);
    if (!output)
        return std::unexpected(output.error());
    // Looked for after the fetch, since only the content shows it. The refusal is made by this
    // client, so it has no exit status although git itself succeeded.
    if (output->contains('\0'))
        return std::unexpected(gitFailure(QStringLiteral("Binary files cannot be compared in the editor.")));
    return utf8Text(*output);
}

QuelboHelperGitClient::Result<void> QuelboHelperGitClient::clone(const QUrl &parentURL,
                                                                 const QString &repositoryAddress,
                                                                 const QUrl &destinationURL,
                                                                 const GitCancellation &cancellation) const
{
    const QString address = trimmed(repositoryAddress);
    // Cleaning turns "/a/b/../c/" into "/a/c". The trailing slash has to go because QFileInfo
    // would otherwise return an empty fileName() for the message below.
    const QString destination = QDir::cleanPath(destinationURL.path());
    auto request = gitRequest(parentURL, "clone");
    request.remoteURL = address;
    request.destinationPath = destination;
    return runAs<void>(request, std::nullopt, 605, cancellation, [&]() -> std::optional<Error> {
        // An address that reads as an option would reach git as one.
        if (!QuelboHelperGitRefs::isCloneableAddress(address))
            return gitFailure(QStringLiteral("Enter a valid repository URL."));
        // exists() follows links and is false for one whose target is missing, so isSymLink() is
        // needed to notice that the name is taken by a dangling link.
        if (QFileInfo(destination).exists() || QFileInfo(destination).isSymLink())
            return gitFailure(QStringLiteral("A file or folder named ") + QFileInfo(destination).fileName()
                              + QStringLiteral(" already exists."));
        return std::nullopt;
    });
}

// Works on the bytes alone, without client state. Empty fields are dropped first, such as the one
// after the final zero byte, so that a rename's two fields are neighbours in the list.
QList<QuelboHelperGitClient::GitChange> QuelboHelperGitClient::parseGitStatusEntries(const QByteArray &output)
{
    QList<QString> fields;
    for (const QByteArray &field : output.split('\0')) {
        if (!field.isEmpty())
            fields.append(QString::fromUtf8(field));
    }
    QList<GitChange> changes;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString &field = fields[i];
        // The shortest entry has two status characters, a space and one path character. "M  a.txt"
        // splits into status "M " and path "a.txt"; the status keeps its space, since its position
        // tells the index from the working tree.
        if (field.size() < 4)
            continue;
        GitChange change{field.left(2), field.mid(3), std::nullopt};
        // git writes a rename or copy as "R  NEW" followed by the field "OLD".
        if ((change.status.contains(QLatin1Char('R')) || change.status.contains(QLatin1Char('C'))) && i + 1 < fields.size())
            change.originalPath = fields[++i];
        changes.append(change);
    }
    return changes;
}
