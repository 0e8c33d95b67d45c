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

} // namespace QuelboHelperGitRefs
