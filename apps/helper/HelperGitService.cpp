#include "apps/helper/HelperGitService.h"

#include "apps/helper/HelperGitUntrusted.h"
#include "libs/platform/QuelboProjectTrust.h"

#include "libs/utilities/QuelboChildProcess.h"
#include "apps/helper/HelperProcessRegistry.h"
#include "apps/helper/HelperPythonEnvironment.h"
#include "libs/helper_protocol/QuelboGitHubAccountTypes.h"
#include "libs/helper_protocol/QuelboHelperGitRefs.h"
#include "libs/helper_protocol/QuelboHelperGitTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <optional>

namespace {

struct GitResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString gitProgram()
{
    for (const char *candidate : {"/usr/bin/git", "/usr/local/bin/git", "/bin/git"})
        if (QFileInfo(QString::fromLatin1(candidate)).isExecutable())
            return QString::fromLatin1(candidate);
    return QStandardPaths::findExecutable(QStringLiteral("git"));
}

std::expected<GitResult, QString> runGit(const QString &program, const QString &directory, const QStringList &arguments,
                                        const QMap<QString, QString> &extraVariables, const QString &requestID)
{
    QMap<QString, QString> variables = helperBaseEnvironment();
    // Never wait for a password prompt nobody can answer; keep the output plain.
    variables.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    variables.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
    variables.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral("true"));
    // A status may run beside a stage or a commit of the same window: it
    // must not take the index lock to refresh the index on the side, or the
    // write fails with "index.lock: File exists".
    variables.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    variables.insert(extraVariables);
    QuelboChildProcess::Spec spec;
    spec.program = program;
    // The ext:: transport runs commands; it is never allowed here.
    spec.arguments = QStringList{QStringLiteral("-c"), QStringLiteral("protocol.ext.allow=never"), QStringLiteral("-c"),
                                 QStringLiteral("color.ui=never"), QStringLiteral("-c"), QStringLiteral("core.quotepath=false")}
                     + arguments;
    spec.workingDirectory = directory;
    spec.environment = helperEnvironmentList(variables);
    spec.outputLimit = 64 * 1024 * 1024;
    auto process = QuelboChildProcess::start(spec);
    if (!process)
        return std::unexpected(process.error());
    HelperProcessRegistry::shared().attach(requestID, *process);
    (*process)->waitFinished();
    HelperProcessRegistry::shared().detach(requestID, *process);
    return GitResult{(*process)->exitCode(), (*process)->allStdout(), (*process)->allStderr()};
}

// More submodules than this in an untrusted folder are refused rather than
// read: each one costs two runs of git before every command.
constexpr qsizetype untrustedSubmoduleLimit = 200;

// The scoped configuration listings of the folder and of every submodule
// below it, one after the other. The submodules are those of the index, as
// git itself finds them (a .gitmodules file need not name them), with the
// ones nested in them; each listing is asked of git inside the submodule,
// so it reads the configuration that git would read there, where its .git
// file points and what that includes.
std::expected<QByteArray, QString> untrustedConfigurations(const QString &program, const QString &directory,
                                                           const QString &requestID)
{
    const QStringList list{QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--list"), QStringLiteral("--show-scope")};
    auto listing = runGit(program, directory, list, {}, requestID);
    if (!listing)
        return std::unexpected(listing.error());
    QByteArray listings = listing->out;
    // Reading an index runs nothing once the monitor is off, which these do.
    const HelperGitUntrusted::Settings always = HelperGitUntrusted::settingsFor({});
    // ":/" lists the whole repository, also from a project folder inside it.
    const QStringList staged = always.configArguments
                               + QStringList{QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--stage"),
                                             QStringLiteral("--"), QStringLiteral(":/")};
    QStringList pending{directory};
    QSet<QString> seen;
    while (!pending.isEmpty()) {
        const QString worktree = pending.takeFirst();
        auto index = runGit(program, worktree, staged, always.environment, requestID);
        if (!index)
            return std::unexpected(index.error());
        if (index->exitCode != 0)
            continue;  // no repository here (yet): nothing to read
        for (const QString &path : HelperGitUntrusted::submodulePaths(index->out)) {
            const QString submodule = QDir::cleanPath(QDir(worktree).filePath(path));
            // git starts nothing inside a submodule that is not checked out,
            // nor where a link stands in its place.
            if (QFileInfo(submodule).isSymLink() || !QFileInfo::exists(submodule + QStringLiteral("/.git")))
                continue;
            const QString canonical = QFileInfo(submodule).canonicalFilePath();
            if (canonical.isEmpty() || seen.contains(canonical))
                continue;
            if (seen.size() >= untrustedSubmoduleLimit)
                return std::unexpected(QStringLiteral("This folder has more than %1 submodules. Trust the folder to use Git in it.")
                                           .arg(untrustedSubmoduleLimit));
            seen.insert(canonical);
            auto own = runGit(program, submodule, list, {}, requestID);
            if (!own)
                return std::unexpected(own.error());
            if (own->exitCode == 0)
                listings += own->out;
            pending.append(submodule);
        }
    }
    return listings;
}

std::expected<GitResult, QString> git(const QString &directory, const QStringList &arguments, const QString &requestID = {})
{
    const QString program = gitProgram();
    if (program.isEmpty())
        return std::unexpected(QStringLiteral("Git is not installed. Install git, then try again."));
    if (HelperProcessRegistry::shared().isStopRequested(requestID))
        return std::unexpected(QStringLiteral("The Git request was stopped."));
    if (QuelboProjectTrust::isTrusted(directory))
        return runGit(program, directory, arguments, {}, requestID);
    // Until the user trusts the folder, git runs none of the commands its
    // own configuration names, nor those its submodules' configurations
    // name. Listing a configuration runs none either.
    auto listings = untrustedConfigurations(program, directory, requestID);
    if (!listings)
        return std::unexpected(listings.error());
    const HelperGitUntrusted::Settings settings = HelperGitUntrusted::settingsFor(*listings);
    return runGit(program, directory, settings.configArguments + HelperGitUntrusted::commandArguments(arguments, settings),
                  settings.environment, requestID);
}

// Ends git's options before a name that comes from a repository or the user.
const QString endOfOptions = QStringLiteral("--end-of-options");

HelperReply gitReply(bool ok, int exitCode, const QByteArray &out, const QByteArray &err)
{
    QString errorText = QString::fromUtf8(err);
    // Some failures speak on standard output ("nothing to commit").
    if (!ok && errorText.trimmed().isEmpty())
        errorText = QString::fromUtf8(out);
    QuelboHelperWire::GitCommandResponse reply;
    reply.ok = ok;
    reply.exitCode = exitCode;
    reply.stdoutText = QString::fromUtf8(out);
    reply.stderrText = errorText;
    return HelperReply::of(reply);
}

HelperReply gitFailure(const QString &text)
{
    return gitReply(false, -1, {}, text.toUtf8());
}

// Text for the status line: what git said on either stream.
HelperReply textReply(const GitResult &result)
{
    if (result.exitCode != 0)
        return gitReply(false, result.exitCode, result.out, result.err);
    QStringList parts;
    for (const QByteArray &stream : {result.out, result.err}) {
        const QString text = QString::fromUtf8(stream).trimmed();
        if (!text.isEmpty())
            parts.append(text);
    }
    return gitReply(true, 0, parts.join(QLatin1Char('\n')).toUtf8(), result.err);
}

HelperReply plainReply(const std::expected<GitResult, QString> &result)
{
    if (!result)
        return gitFailure(result.error());
    return gitReply(result->exitCode == 0, result->exitCode, result->out, result->err);
}

bool validRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || HelperBody::hasControlCharacters(path))
        return false;
    return !path.split(QLatin1Char('/'), Qt::SkipEmptyParts).contains(QStringLiteral(".."));
}

bool hasHead(const QString &directory)
{
    auto result = git(directory, {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), QStringLiteral("HEAD")});
    return result && result->exitCode == 0;
}

// A ref the application names: a full name under refs/heads or refs/remotes,
// or a short branch name; none of the names git receives for it may read as
// an option (a cloned repository can hold "refs/heads/--orphan=wipe").
bool validRef(const QString &directory, const QString &ref)
{
    if (QuelboHelperGitRefs::readsAsOption(ref) || HelperBody::hasControlCharacters(ref))
        return false;
    auto result = ref.startsWith(QStringLiteral("refs/"))
                      ? git(directory, {QStringLiteral("check-ref-format"), ref})
                      : git(directory, {QStringLiteral("check-ref-format"), QStringLiteral("--branch"), ref});
    return result && result->exitCode == 0;
}

// Records separated by a line break after their last zero byte become one
// run of zero-terminated fields.
QByteArray joinRecords(const QByteArray &output)
{
    QByteArray joined = output;
    joined.replace(QByteArray("\0\n", 2), QByteArray("\0", 1));
    return joined;
}

HelperReply branches(const QString &directory, const QString &requestID)
{
    auto result = git(directory,
                      {QStringLiteral("for-each-ref"),
                       QStringLiteral("--format=%(refname)%00%(refname:short)%00%(HEAD)%00%(upstream:short)%00"),
                       QStringLiteral("refs/heads"), QStringLiteral("refs/remotes")},
                      requestID);
    if (!result || result->exitCode != 0)
        return plainReply(result);
    // A remote's symbolic HEAD is no branch to show.
    QByteArray output;
    const QList<QByteArray> fields = joinRecords(result->out).split('\0');
    for (qsizetype i = 0; i + 4 <= fields.size(); i += 4) {
        if (fields[i].endsWith("/HEAD"))
            continue;
        for (int k = 0; k < 4; ++k)
            output.append(fields[i + k]).append('\0');
    }
    return gitReply(true, 0, output, result->err);
}

// The name git's messages and conflict markers should say for a ref: the
// branch's short name ("theirs", "origin/theirs"), unless that name means
// something else to git (a tag of the same name comes first).
QString mergeName(const QString &directory, const QString &ref)
{
    const QString name = QuelboHelperGitRefs::argumentNames(ref).constFirst();
    if (name == ref)
        return ref;
    auto resolved = git(directory, {QStringLiteral("rev-parse"), QStringLiteral("--symbolic-full-name"), endOfOptions, name});
    // rev-parse echoes the end of its options before the name it resolved.
    return resolved && resolved->exitCode == 0 && QString::fromUtf8(resolved->out).trimmed().section(u'\n', -1) == ref ? name : ref;
}

HelperReply merge(const QString &directory, const QString &ref, const QString &requestID)
{
    auto result = git(directory, {QStringLiteral("merge"), QStringLiteral("--no-edit"), endOfOptions, mergeName(directory, ref)},
                      requestID);
    if (!result)
        return gitFailure(result.error());
    auto conflicts = git(directory, {QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("--diff-filter=U"),
                                     QStringLiteral("-z")});
    QuelboHelperWire::GitMergePayload payload;
    QList<QString> &conflictFiles = payload.conflictFiles;
    if (conflicts && conflicts->exitCode == 0)
        for (const QByteArray &path : conflicts->out.split('\0'))
            if (!path.isEmpty())
                conflictFiles.append(QString::fromUtf8(path));
    // A merge that stopped on conflicts is an outcome, not a failure.
    if (result->exitCode != 0 && conflictFiles.isEmpty())
        return gitReply(false, result->exitCode, result->out, result->err);
    QStringList parts;
    for (const QByteArray &stream : {result->out, result->err})
        if (const QString text = QString::fromUtf8(stream).trimmed(); !text.isEmpty())
            parts.append(text);
    payload.output = parts.join(QLatin1Char('\n'));
    return gitReply(true, result->exitCode, QJsonDocument(payload.toJson()).toJson(QJsonDocument::Compact), result->err);
}

HelperReply push(const QString &directory, const QString &requestID)
{
    auto upstream = git(directory, {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("@{upstream}")});
    auto remotes = git(directory, {QStringLiteral("remote")});
    const bool hasOrigin = remotes && QString::fromUtf8(remotes->out).split(QLatin1Char('\n')).contains(QStringLiteral("origin"));
    // A branch without an upstream is published to origin and tracks it.
    if (upstream && upstream->exitCode != 0 && hasOrigin) {
        auto result = git(directory, {QStringLiteral("push"), QStringLiteral("--set-upstream"), QStringLiteral("origin"), QStringLiteral("HEAD")},
                          requestID);
        return result ? textReply(*result) : gitFailure(result.error());
    }
    auto result = git(directory, {QStringLiteral("push")}, requestID);
    return result ? textReply(*result) : gitFailure(result.error());
}

HelperReply checkout(const QString &directory, const QString &ref, const QString &requestID)
{
    QStringList arguments{QStringLiteral("switch")};
    if (ref.startsWith(QStringLiteral("refs/heads/"))) {
        arguments << endOfOptions << ref.mid(int(qstrlen("refs/heads/")));
    } else if (ref.startsWith(QStringLiteral("refs/remotes/"))) {
        // A remote branch is checked out as the local branch that tracks it.
        const QString remoteShort = ref.mid(int(qstrlen("refs/remotes/")));
        const QString local = remoteShort.section(QLatin1Char('/'), 1);
        auto exists = git(directory, {QStringLiteral("show-ref"), QStringLiteral("--verify"), QStringLiteral("-q"),
                                      QStringLiteral("refs/heads/") + local});
        if (exists && exists->exitCode == 0)
            arguments << endOfOptions << local;
        else
            arguments << QStringLiteral("--track") << endOfOptions << remoteShort;
    } else {
        arguments << endOfOptions << ref;
    }
    auto result = git(directory, arguments, requestID);
    return result ? textReply(*result) : gitFailure(result.error());
}

QStringList nonEmptyFields(const QByteArray &output)
{
    QStringList fields;
    for (const QByteArray &field : output.split('\0'))
        if (!field.isEmpty())
            fields << QString::fromUtf8(field);
    return fields;
}

// git's own words for a missing author or committer.
bool missesIdentity(const QByteArray &err)
{
    return err.contains("Please tell me who you are") || err.contains("Author identity unknown")
           || err.contains("Committer identity unknown") || err.contains("unable to auto-detect email address")
           || err.contains("empty ident name");
}

const QString identityHelp = QStringLiteral(
    "Git does not know who you are: a commit needs your name and e-mail. Nothing was committed, and what was staged is "
    "as it was.\n"
    "For this repository, run in the Terminal:\n"
    "  git config user.name \"Your Name\"\n"
    "  git config user.email \"you@example.com\"\n"
    "For all your repositories, use Settings \u203a Source Accounts \u203a Git Commit Identity, or the same commands "
    "with --global after config.");

// Commits exactly `chosen` and keeps the rest of the index as the user left
// it: a chosen file already staged goes in as staged (a part staged by hand
// stays a part), one that is not is staged whole; a staged file that is not
// chosen stays out of the commit and is staged again after it. A commit
// that fails leaves the index as it was before.
HelperReply commitChosen(const QString &directory, const QStringList &chosen, const QString &message, bool amend,
                         const QString &requestID)
{
    auto tree = git(directory, {QStringLiteral("write-tree")});
    if (!tree)
        return gitFailure(tree.error());
    if (tree->exitCode != 0)
        return gitFailure(QStringLiteral("Resolve conflicts before committing"));
    const QString before = QString::fromUtf8(tree->out).trimmed();
    const bool headExists = hasHead(directory);
    auto staged = headExists ? git(directory, {QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only"),
                                               QStringLiteral("--no-renames"), QStringLiteral("-z"), QStringLiteral("HEAD")})
                             : git(directory, {QStringLiteral("ls-files"), QStringLiteral("-z")});
    if (!staged || staged->exitCode != 0)
        return plainReply(staged);
    const QStringList stagedPaths = nonEmptyFields(staged->out);
    QStringList toStage, toKeepOut;
    for (const QString &path : chosen)
        if (!stagedPaths.contains(path))
            toStage << path;
    for (const QString &path : stagedPaths)
        if (!chosen.contains(path))
            toKeepOut << path;
    const QString literal = QStringLiteral("--literal-pathspecs");
    const auto restoreIndex = [&] { git(directory, {QStringLiteral("read-tree"), before}); };
    if (!toStage.isEmpty()) {
        auto added = git(directory, QStringList{literal, QStringLiteral("add"), QStringLiteral("-A"), QStringLiteral("--")} + toStage);
        if (!added || added->exitCode != 0) {
            restoreIndex();
            return plainReply(added);
        }
    }
    if (!toKeepOut.isEmpty()) {
        const QStringList unstage = headExists
                                        ? QStringList{literal, QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("HEAD"), QStringLiteral("--")}
                                        : QStringList{literal, QStringLiteral("rm"), QStringLiteral("--cached"), QStringLiteral("-r"),
                                                      QStringLiteral("-q"), QStringLiteral("--ignore-unmatch"), QStringLiteral("--")};
        auto reset = git(directory, unstage + toKeepOut);
        if (!reset || reset->exitCode != 0) {
            restoreIndex();
            return plainReply(reset);
        }
    }
    QStringList arguments{QStringLiteral("commit"), QStringLiteral("--message"), message};
    if (amend)
        arguments << QStringLiteral("--amend");
    auto result = git(directory, arguments, requestID);
    if (!result || result->exitCode != 0) {
        restoreIndex();
        if (result && missesIdentity(result->err))
            return gitReply(false, result->exitCode, {}, identityHelp.toUtf8());
        return result ? textReply(*result) : gitFailure(result.error());
    }
    if (!toKeepOut.isEmpty())
        git(directory, QStringList{literal, QStringLiteral("reset"), QStringLiteral("-q"), before, QStringLiteral("--")} + toKeepOut);
    return textReply(*result);
}

QString shortHead(const QString &directory)
{
    auto head = git(directory, {QStringLiteral("rev-parse"), QStringLiteral("-q"), QStringLiteral("--verify"), QStringLiteral("HEAD")});
    return head && head->exitCode == 0 ? QString::fromUtf8(head->out).trimmed() : QString();
}

QString commitCount(qint64 count)
{
    return count == 1 ? QStringLiteral("1 commit") : QStringLiteral("%1 commits").arg(count);
}

// A pull, with what it did in one sentence before git's own words.
HelperReply pull(const QString &directory, bool rebase, const QString &requestID)
{
    const QString before = shortHead(directory);
    auto result = git(directory, {QStringLiteral("pull"), rebase ? QStringLiteral("--rebase") : QStringLiteral("--no-rebase")}, requestID);
    if (!result)
        return gitFailure(result.error());
    if (result->exitCode != 0)
        return textReply(*result);
    const QString after = shortHead(directory);
    QString summary;
    if (before == after) {
        summary = QStringLiteral("Already up to date.");
    } else if (before.isEmpty()) {
        summary = QStringLiteral("Pulled the branch.");
    } else {
        auto incoming = git(directory, {QStringLiteral("rev-list"), QStringLiteral("--count"), before + QStringLiteral("..@{upstream}")});
        const qint64 count = incoming && incoming->exitCode == 0 ? QString::fromUtf8(incoming->out).trimmed().toLongLong() : 0;
        auto ancestor = git(directory, {QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"), before, after});
        auto parents = git(directory, {QStringLiteral("rev-list"), QStringLiteral("--parents"), QStringLiteral("-n"), QStringLiteral("1"), after});
        const bool isMerge = parents && QString::fromUtf8(parents->out).trimmed().split(u' ').size() > 2;
        if (ancestor && ancestor->exitCode != 0)
            summary = QStringLiteral("Pulled %1 and replayed your commits on top.").arg(commitCount(count));
        else if (isMerge)
            summary = QStringLiteral("Pulled %1 and merged them into your branch.").arg(commitCount(count));
        else
            summary = QStringLiteral("Fast-forwarded by %1.").arg(commitCount(count));
    }
    GitResult described = *result;
    // git says "Already up to date." itself: once is enough.
    if (!QString::fromUtf8(result->out + result->err).contains(summary))
        described.out = (summary + u'\n').toUtf8() + result->out;
    return textReply(described);
}

// The git command and step of an operation that stopped part way: continue,
// skip or abort a rebase, cherry-pick or revert, and continue or abort a merge.
std::optional<QStringList> sequenceArguments(const QString &operation)
{
    static const QStringList commands{QStringLiteral("merge"), QStringLiteral("rebase"), QStringLiteral("cherry-pick"),
                                      QStringLiteral("revert")};
    static const QStringList steps{QStringLiteral("continue"), QStringLiteral("skip"), QStringLiteral("abort")};
    const qsizetype dash = operation.lastIndexOf(u'-');
    if (dash <= 0)
        return std::nullopt;
    const QString command = operation.left(dash);
    const QString step = operation.mid(dash + 1);
    if (!commands.contains(command) || !steps.contains(step) || (command == u"merge" && step == u"skip"))
        return std::nullopt;
    return QStringList{command, QStringLiteral("--") + step};
}

} // namespace

namespace HelperGitService {

HelperReply command(const QJsonObject &body)
{
    using namespace HelperBody;
    const QString requestID = textOr(body, "requestID");
    const QString operation = textOr(body, "operation");
    const QString projectPath = textOr(body, "projectPath");
    if (projectPath.isEmpty() || !QFileInfo(projectPath).isAbsolute() || !QFileInfo(projectPath).isDir())
        return gitFailure(QStringLiteral("The project folder was not found at %1").arg(projectPath));
    const QStringList paths = texts(body, "paths");
    auto finish = [&](HelperReply reply) {
        HelperProcessRegistry::shared().forget(requestID);
        return reply;
    };

    if (operation == QLatin1String("initialize"))
        return finish(plainReply(git(projectPath, {QStringLiteral("init")}, requestID)));
    if (operation == QLatin1String("status"))
        return finish(plainReply(git(projectPath, {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
                                                   QStringLiteral("--untracked-files=all")},
                                     requestID)));
    if (operation == QLatin1String("commit")) {
        const QString message = textOr(body, "message").trimmed();
        if (message.isEmpty())
            return finish(gitFailure(QStringLiteral("Enter a commit message first.")));
        if (body.contains(QLatin1String("paths"))) {
            for (const QString &path : paths)
                if (!validRelativePath(path))
                    return finish(gitFailure(QStringLiteral("Git received an invalid project path.")));
            return finish(commitChosen(projectPath, paths, message, flag(body, "amend"), requestID));
        }
        QStringList arguments{QStringLiteral("commit"), QStringLiteral("--message"), message};
        if (flag(body, "amend"))
            arguments << QStringLiteral("--amend");
        auto result = git(projectPath, arguments, requestID);
        if (result && result->exitCode != 0 && missesIdentity(result->err))
            return finish(gitReply(false, result->exitCode, {}, identityHelp.toUtf8()));
        return finish(result ? textReply(*result) : gitFailure(result.error()));
    }
    if (operation == QLatin1String("last-commit-message")) {
        auto result = git(projectPath, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B")}, requestID);
        if (result && result->exitCode != 0 && !hasHead(projectPath))
            return finish(gitReply(true, 0, {}, {}));
        return finish(plainReply(result));
    }
    if (operation == QLatin1String("stage") || operation == QLatin1String("unstage") || operation == QLatin1String("discard")) {
        if (paths.isEmpty())
            return finish(gitReply(true, 0, {}, {}));
        for (const QString &path : paths)
            if (path.isEmpty() || HelperBody::hasControlCharacters(path)
                || (operation == QLatin1String("discard") && !validRelativePath(path)))
                return finish(gitFailure(QStringLiteral("Git received an invalid project path.")));
        QStringList arguments;
        if (operation == QLatin1String("stage"))
            arguments = {QStringLiteral("add"), QStringLiteral("-A"), QStringLiteral("--")};
        else if (operation == QLatin1String("unstage"))
            arguments = hasHead(projectPath)
                            ? QStringList{QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("HEAD"), QStringLiteral("--")}
                            : QStringList{QStringLiteral("rm"), QStringLiteral("--cached"), QStringLiteral("-r"), QStringLiteral("-q"),
                                          QStringLiteral("--ignore-unmatch"),
                                          QStringLiteral("--")};
        else // the working-tree copy goes back to what is staged
            arguments = {QStringLiteral("restore"), QStringLiteral("--worktree"), QStringLiteral("--")};
        return finish(plainReply(git(projectPath, arguments + paths, requestID)));
    }
    if (operation == QLatin1String("push"))
        return finish(push(projectPath, requestID));
    if (operation == QLatin1String("fetch")) {
        auto result = git(projectPath, {QStringLiteral("fetch"), QStringLiteral("--prune")}, requestID);
        return finish(result ? textReply(*result) : gitFailure(result.error()));
    }
    if (operation == QLatin1String("pull"))
        return finish(pull(projectPath, flag(body, "rebase"), requestID));
    if (operation == QLatin1String("branches"))
        return finish(branches(projectPath, requestID));
    if (operation == QLatin1String("checkout") || operation == QLatin1String("create-branch") || operation == QLatin1String("merge")) {
        const QString branch = textOr(body, "branch");
        if (!validRef(projectPath, branch))
            return finish(gitFailure(QStringLiteral("“%1” is not a valid branch name.").arg(branch)));
        if (operation == QLatin1String("checkout"))
            return finish(checkout(projectPath, branch, requestID));
        if (operation == QLatin1String("merge"))
            return finish(merge(projectPath, branch, requestID));
        // The new name is the value of --create, never an option of its own.
        auto result = git(projectPath, {QStringLiteral("switch"), QStringLiteral("--create=") + branch}, requestID);
        return finish(result ? textReply(*result) : gitFailure(result.error()));
    }
    if (const auto sequence = sequenceArguments(operation)) {
        auto result = git(projectPath, *sequence, requestID);
        return finish(result ? textReply(*result) : gitFailure(result.error()));
    }
    if (operation == QLatin1String("history")) {
        const qint64 limit = std::clamp<qint64>(integer(body, "limit").value_or(100), 1, 100000);
        const qint64 skip = std::max<qint64>(integer(body, "skip").value_or(0), 0);
        QStringList arguments{QStringLiteral("log"), QStringLiteral("--max-count=%1").arg(limit)};
        if (skip > 0)
            arguments << QStringLiteral("--skip=%1").arg(skip);
        arguments << QStringLiteral("--format=%H%x00%h%x00%an%x00%aI%x00%s%x00");
        auto result = git(projectPath, arguments, requestID);
        // A repository without commits has no history to log: only then is
        // HEAD asked about, so a log costs one run of git, not two.
        if (result && result->exitCode != 0 && !hasHead(projectPath))
            return finish(gitReply(true, 0, {}, {}));
        if (!result || result->exitCode != 0)
            return finish(plainReply(result));
        return finish(gitReply(true, 0, joinRecords(result->out), result->err));
    }
    if (operation == QLatin1String("history-count")) {
        // The length of the history, so a list can be as long as it at once
        // and ask only for the pages it shows.
        auto result = git(projectPath, {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}, requestID);
        if (result && result->exitCode != 0 && !hasHead(projectPath))
            return finish(gitReply(true, 0, QByteArrayLiteral("0"), {}));
        return finish(plainReply(result));
    }
    if (operation == QLatin1String("commit-diff")) {
        static const QRegularExpression hashPattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{4,64}")));
        const QString hash = textOr(body, "hash");
        if (!hashPattern.match(hash).hasMatch())
            return finish(gitFailure(QStringLiteral("“%1” is not a commit hash.").arg(hash)));
        return finish(plainReply(git(projectPath, {QStringLiteral("show"), QStringLiteral("--format=fuller"), QStringLiteral("--stat"),
                                                   QStringLiteral("--patch"), hash, QStringLiteral("--")},
                                     requestID)));
    }
    if (operation == QLatin1String("file-at-head")) {
        if (paths.size() != 1 || !validRelativePath(paths.first()))
            return finish(gitFailure(QStringLiteral("Git received an invalid project path.")));
        return finish(plainReply(git(projectPath, {QStringLiteral("show"), QStringLiteral("HEAD:./") + paths.first()}, requestID)));
    }
    if (operation == QLatin1String("clone")) {
        const QString remote = textOr(body, "remoteURL").trimmed();
        const QString destination = textOr(body, "destinationPath");
        if (!QuelboHelperGitRefs::isCloneableAddress(remote))
            return finish(gitFailure(QStringLiteral("Enter a valid repository URL.")));
        if (destination.isEmpty() || !QFileInfo(destination).isAbsolute())
            return finish(gitFailure(QStringLiteral("The clone needs a full destination path.")));
        if (QFileInfo::exists(destination))
            return finish(gitFailure(QStringLiteral("A file or folder named %1 already exists.").arg(QFileInfo(destination).fileName())));
        auto result = git(projectPath, {QStringLiteral("clone"), QStringLiteral("--"), remote, destination}, requestID);
        return finish(result ? textReply(*result) : gitFailure(result.error()));
    }
    return finish(gitFailure(QStringLiteral("Quelbo Helper does not know the Git operation “%1”.").arg(operation)));
}

HelperReply identity(const QJsonObject &body)
{
    const QString name = HelperBody::textOr(body, "name").trimmed();
    const QString email = HelperBody::textOr(body, "email").trimmed();
    if (HelperBody::hasControlCharacters(name) || HelperBody::hasControlCharacters(email))
        return HelperReply::failure(QStringLiteral("The Git name and email cannot contain line breaks or control characters."));
    const QString home = QDir::homePath();
    for (const auto &[key, value] : {std::pair{QStringLiteral("user.name"), name}, std::pair{QStringLiteral("user.email"), email}}) {
        // An empty value removes the setting rather than storing an empty one.
        auto result = value.isEmpty()
                          ? git(home, {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset-all"), key})
                          : git(home, {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--replace-all"), key, value});
        if (!result)
            return HelperReply::failure(result.error());
        // Exit code 5 of --unset-all: there was nothing to remove.
        if (result->exitCode != 0 && !(value.isEmpty() && result->exitCode == 5))
            return HelperReply::failure(QString::fromUtf8(result->err).trimmed());
    }
    QuelboHelperWire::GitHubAccountsStatus reply;
    reply.ok = true;
    reply.cliInstalled = !QStandardPaths::findExecutable(QStringLiteral("gh")).isEmpty();
    for (const auto &[key, field] : {std::pair{QStringLiteral("user.name"), &reply.gitUserName},
                                     std::pair{QStringLiteral("user.email"), &reply.gitUserEmail}}) {
        auto result = git(home, {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--get"), key});
        if (result && result->exitCode == 0)
            *field = QString::fromUtf8(result->out).trimmed();
    }
    return HelperReply::of(reply);
}

} // namespace HelperGitService
