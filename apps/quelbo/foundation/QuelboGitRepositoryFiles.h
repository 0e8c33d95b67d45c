#pragma once

#include <QString>

#include <optional>

// The two facts a project window reads straight from a repository's files
// rather than through git: the current branch (".git/HEAD") and the URL of
// the remote "origin" (".git/config"). Only the simple forms are read;
// anything else of git's configuration syntax plays no part.
namespace QuelboGitRepositoryFiles {

// The branch a HEAD text names ("ref: refs/heads/feature/login" gives
// "feature/login"), or for a detached HEAD "detached at " and the first 7
// characters of its commit.
QString branchFromHead(const QString &headText);
// True when a HEAD text names a commit rather than a branch.
bool isDetachedHead(const QString &headText);
// The url of the remote "origin", else of the first remote with a url.
std::optional<QString> remoteURLFromConfig(const QString &configText);
// A remote URL as it may be shown: a password, and for http(s) any user
// name (often a token), are removed.
QString displayableRemoteURL(const QString &url);
// Free text (such as git's error output) with every URL in it made displayable.
QString displayableRemoteText(const QString &text);

// Read below the project folder: "—" when HEAD cannot be read; none when
// the configuration cannot.
QString headBranch(const QString &projectPath);
bool headIsDetached(const QString &projectPath);
std::optional<QString> originRemoteURL(const QString &projectPath);

} // namespace QuelboGitRepositoryFiles
