/*
 * Decides by text alone whether a ref, a new branch name or a clone address may be given to git;
 * nothing here runs git or looks at a repository. readsAsOption builds on argumentNames, so both
 * have to agree with the arguments git is really given. The other two checks stand alone and
 * refuse whatever matches no accepted form.
 */
#include "libs/helper_protocol/QuelboHelperGitRefs.h"

#include "libs/helper_protocol/QuelboHelperTextRules.h"

#include <QRegularExpression>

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
        // section() from field 1 drops only the remote's name: "origin/feature/x" gives
        // "origin/feature/x" and "feature/x". With no slash, as in "refs/remotes/origin", the
        // second name is empty, and readsAsOption refuses the ref for it.
        return {remoteBranch, remoteBranch.section(QLatin1Char('/'), 1)};
    }
    return {ref};
}

// One bad name is enough. "refs/remotes/origin/-x" is refused for its second name "-x", although
// the first, "origin/-x", would pass.
bool readsAsOption(const QString &ref)
{
    for (const QString &name : argumentNames(ref))
        if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
            return true;
    return false;
}

using QuelboHelperText::hasControlCharacter;

bool isValidBranchName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("@") || name == QLatin1String("HEAD") || name.startsWith(QLatin1Char('-'))
        || name.startsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('.'))
        || hasControlCharacter(name))
        return false;
    static const QString forbidden = QStringLiteral(" ~^:?*[\\");
    for (const QChar c : name) {
        if (forbidden.contains(c))
            return false;
    }
    if (name.contains(QLatin1String("..")) || name.contains(QLatin1String("//")) || name.contains(QLatin1String("@{")))
        return false;
    // Git applies these two rules to each part between slashes, so "feature/.tmp" and "fix.lock/a"
    // fail even though the whole name neither starts with a dot nor ends with ".lock".
    for (const QString &component : name.split(QLatin1Char('/'))) {
        if (component.startsWith(QLatin1Char('.')) || component.endsWith(QLatin1String(".lock")))
            return false;
    }
    return true;
}

bool isCloneableAddress(const QString &address)
{
    // All tests look at the trimmed text, so spaces around an address do not refuse it, but
    // whitespace inside it does.
    const QString text = address.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('-')) || hasControlCharacter(text))
        return false;
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    // "transport::address" hands the address to a remote helper such as ext::, which runs it.
    static const QRegularExpression remoteHelper(QStringLiteral("^[A-Za-z0-9+.-]*::"));
    if (text.contains(whitespace) || remoteHelper.match(text).hasMatch())
        return false;
    static const QRegularExpression url(QStringLiteral("^(https|ssh|git|file)://([^/]*)(.*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto match = url.match(text); match.hasMatch()) {
        const QString scheme = match.captured(1).toLower();
        const QString authority = match.captured(2);
        const QString host = authority.section(QLatin1Char('@'), -1);
        if (authority.startsWith(QLatin1Char('-')) || host.startsWith(QLatin1Char('-')))
            return false;
        return scheme == QLatin1String("file") ? authority.isEmpty() || !match.captured(3).isEmpty() : !host.isEmpty();
    }
    if (text.startsWith(QLatin1Char('/')))
        return true;
    static const QRegularExpression scp(QStringLiteral("^([A-Za-z0-9._-]+)@([A-Za-z0-9.-]+):(.+)$"));
    const auto match = scp.match(text);
    return match.hasMatch() && !match.captured(1).startsWith(QLatin1Char('-')) && !match.captured(2).startsWith(QLatin1Char('-'));
}

} // namespace QuelboHelperGitRefs
