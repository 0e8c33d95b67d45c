#include "libs/helper_protocol/QuelboHelperGitRefs.h"

namespace QuelboHelperGitRefs {

QStringList argumentNames(const QString &ref)
{
    static const QString heads = QStringLiteral("refs/heads/");
    static const QString remotes = QStringLiteral("refs/remotes/");
    if (ref.startsWith(heads))
        return {ref.mid(heads.size())};
    if (ref.startsWith(remotes)) {
        // "origin/main" goes to git as it is (a start point to track) and
        // "main" as the local branch that tracks it.
        const QString remoteBranch = ref.mid(remotes.size());
        return {remoteBranch, remoteBranch.section(QLatin1Char('/'), 1)};
    }
    return {ref};
}

bool readsAsOption(const QString &ref)
{
    for (const QString &name : argumentNames(ref))
        if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
            return true;
    return false;
}

} // namespace QuelboHelperGitRefs
