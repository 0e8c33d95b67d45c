#pragma once

#include <QString>
#include <QStringList>

// Which names of a git ref reach git as arguments, shared by the client (which
// refuses them before sending) and the Helper (which refuses them before
// running git). A cloned repository can hold a branch such as
// "refs/heads/--orphan=wipe": its short name would read as an option.
namespace QuelboHelperGitRefs {

// The names git is given for a ref: the branch after "refs/heads/"; the
// remote branch after "refs/remotes/" together with its branch part; the
// whole text for anything else.
QStringList argumentNames(const QString &ref);

// True when any of those names is empty or begins with "-".
bool readsAsOption(const QString &ref);

// A new branch's short name as git accepts it (check-ref-format --branch):
// no component that starts with "." or ends with ".lock", no "..", "//",
// "@{", control character, space or any of ~^:?*[\, not "@" or "HEAD",
// no leading "-" or "/", no trailing "/" or ".".
bool isValidBranchName(const QString &name);

// An address a clone may hand to git: an https, ssh, git or file URL, an
// absolute path, or user@host:path. Never one that reads as an option
// (a leading "-", also for the host) nor a remote helper ("ext::", "fd::"),
// which runs commands.
bool isCloneableAddress(const QString &address);

} // namespace QuelboHelperGitRefs
