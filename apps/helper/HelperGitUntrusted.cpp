/*
 * Turns NUL-separated git listings into what a git call needs to leave a folder's own commands
 * unrun. settingsFor() reads a scoped configuration listing and returns -c pairs, environment
 * variables and two flags. commandArguments() later turns the flags into options after the command
 * word; it does not apply the pairs or the environment, which stay with the caller.
 * submodulePaths() works on its own, from a staged listing. The Settings value is the only link
 * between these functions.
 */
#include "apps/helper/HelperGitUntrusted.h"

#include <QList>
#include <QSet>

#include <algorithm>

namespace HelperGitUntrusted {

namespace {

// Git ignores case in the section and the name but not in the subsection, so only the first two
// are lowered for comparison; the untouched key is what goes back on the command line.
struct Entry {
    QString section;     // lower case
    QString subsection;  // as written
    QString name;        // lower case
    QString key;         // as git listed it
};

// "filter.Evil Name.clean" → filter / Evil Name / clean.
Entry parse(const QString &key)
{
    Entry entry;
    entry.key = key;
    // The subsection may hold dots itself, so the outer two dots delimit it:
    // "remote.my.host.uploadpack" has them at 6 and 14, which leaves "my.host".
    const qsizetype first = key.indexOf(u'.');
    const qsizetype last = key.lastIndexOf(u'.');
    // Without a dot, section and name stay empty and no branch of settingsFor() matches.
    if (first < 0)
        return entry;
    entry.section = key.left(first).toLower();
    entry.name = key.mid(last + 1).toLower();
    if (last > first)
        entry.subsection = key.mid(first + 1, last - first - 1);
    return entry;
}

// Returns a reference to a static string, so it outlives the call; an unknown format falls back to
// gpg.
const QString &signingProgram(const QString &format)
{
    static const QString gpg = QStringLiteral("gpg"), gpgsm = QStringLiteral("gpgsm"), keygen = QStringLiteral("ssh-keygen");
    const QString lower = format.toLower();
    return lower == QLatin1String("x509") ? gpgsm : lower == QLatin1String("ssh") ? keygen : gpg;
}

} // namespace

Settings settingsFor(const QByteArray &scopedListing)
{
    Settings settings;
    // A key listed several times still gives one -c pair, and the pairs come out sorted by key.
    QMap<QString, QString> values;  // key → harmless value, each key once
    // Always: the folder's hooks and its file-system monitor.
    values.insert(QStringLiteral("core.hooksPath"), QStringLiteral("/dev/null"));
    values.insert(QStringLiteral("core.fsmonitor"), QStringLiteral("false"));
    // Always: no git inside a submodule, which reads that submodule's own
    // configuration; a submodule shows as it stands (the commit it is at).
    values.insert(QStringLiteral("submodule.recurse"), QStringLiteral("false"));
    values.insert(QStringLiteral("fetch.recurseSubmodules"), QStringLiteral("false"));
    values.insert(QStringLiteral("push.recurseSubmodules"), QStringLiteral("no"));
    values.insert(QStringLiteral("status.submoduleSummary"), QStringLiteral("false"));
    values.insert(QStringLiteral("diff.submodule"), QStringLiteral("short"));
    values.insert(QStringLiteral("diff.ignoreSubmodules"), QStringLiteral("dirty"));
    settings.environment.insert(QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral("true"));
    // First match wins for this one, so only the variable can set it.
    settings.environment.insert(QStringLiteral("GIT_PROXY_COMMAND"), QString());

    // Records: scope, then "key\nvalue" (or "key" alone for a bare key).
    const QList<QByteArray> fields = scopedListing.split('\0');
    // The closing NUL leaves an empty last field: "local\0core.pager\nless\0" splits into three,
    // and the bound stops after the first pair.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QByteArray &scope = fields.at(i);
        if (scope != "local" && scope != "worktree")
            continue;
        const QByteArray &record = fields.at(i + 1);
        // Only the key counts, since the replacement does not depend on the value; the first line
        // break ends it, even when the value has more.
        const qsizetype lineEnd = record.indexOf('\n');
        const Entry entry = parse(QString::fromUtf8(lineEnd < 0 ? record : record.left(lineEnd)));
        const QString &s = entry.section, &n = entry.name;
        const bool named = !entry.subsection.isEmpty();
        if (s == QLatin1String("filter") && named && (n == QLatin1String("clean") || n == QLatin1String("smudge") || n == QLatin1String("process"))) {
            // An empty command is no filter; a required one would fail without it.
            values.insert(entry.key, QString());
            values.insert(QStringLiteral("filter.%1.required").arg(entry.subsection), QStringLiteral("false"));
        } else if (s == QLatin1String("diff") && named && n == QLatin1String("textconv")) {
            // Git shows what this program prints for the file, so cat leaves the content
            // unconverted.
            values.insert(entry.key, QStringLiteral("cat"));
        } else if (s == QLatin1String("diff") && ((named && n == QLatin1String("command")) || (!named && n == QLatin1String("external")))) {
            settings.noExternalDiff = true;
        } else if (s == QLatin1String("merge") && named && n == QLatin1String("driver")) {
            // The file is left in conflict for the user, never merged by a guess.
            values.insert(entry.key, QStringLiteral("false"));
        } else if (s == QLatin1String("remote") && named && (n == QLatin1String("uploadpack") || n == QLatin1String("receivepack"))) {
            settings.namesPackPrograms = true;
        } else if (s == QLatin1String("credential") && n == QLatin1String("helper")) {
            // An empty helper empties the list of helpers read before it.
            values.insert(QStringLiteral("credential.helper"), QString());
        } else if (s == QLatin1String("core") && n == QLatin1String("sshcommand")) {
            // Remotes over ssh still need a working program, so an empty value would not do here.
            values.insert(entry.key, QStringLiteral("ssh"));
        } else if (s == QLatin1String("core") && n == QLatin1String("askpass")) {
            values.insert(entry.key, QString());
        } else if (s == QLatin1String("core") && n == QLatin1String("pager")) {
            values.insert(entry.key, QStringLiteral("cat"));
        } else if (s == QLatin1String("pager") && !named) {
            // Here the name is a git command, as in pager.log, and false means no paging for it.
            values.insert(entry.key, QStringLiteral("false"));
        } else if ((s == QLatin1String("core") && n == QLatin1String("editor")) || (s == QLatin1String("sequence") && n == QLatin1String("editor"))) {
            // This is the program true, not a boolean: it succeeds at once and leaves the text
            // unedited.
            values.insert(entry.key, QStringLiteral("true"));
        } else if (s == QLatin1String("core") && n == QLatin1String("alternaterefscommand")) {
            values.insert(entry.key, QStringLiteral("true"));
        } else if (s == QLatin1String("gpg") && n == QLatin1String("program")) {
            // gpg.program gives gpg, gpg.x509.program gives gpgsm and gpg.ssh.program gives
            // ssh-keygen.
            values.insert(entry.key, signingProgram(named ? entry.subsection : QStringLiteral("openpgp")));
        } else if (s == QLatin1String("gpg") && named && n == QLatin1String("defaultkeycommand")) {
            values.insert(entry.key, QString());
        } else if (s == QLatin1String("submodule") && named && n == QLatin1String("update")) {
            values.insert(entry.key, QStringLiteral("none"));
        } else if (s == QLatin1String("interactive") && n == QLatin1String("difffilter")) {
            values.insert(entry.key, QStringLiteral("cat"));
        }
    }
    // The equals sign stays even before an empty value: git reads "-c key=" as empty but "-c key"
    // as true.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.configArguments << QStringLiteral("-c") << it.key() + u'=' + it.value();
    return settings;
}

QStringList submodulePaths(const QByteArray &stagedListing)
{
    // Records: "mode object stage\tpath"; a submodule's mode is 160000.
    QStringList paths;
    for (const QByteArray &record : stagedListing.split('\0')) {
        const qsizetype tab = record.indexOf('\t');
        // The space ends the mode, and cutting at the first tab keeps a path that contains tabs
        // whole.
        if (tab > 0 && record.startsWith("160000 "))
            paths.append(QString::fromUtf8(record.mid(tab + 1)));
    }
    paths.removeDuplicates();  // a submodule in conflict is listed once per side
    return paths;
}

// The first argument without a leading dash counts as the command, so options with a separate
// value, such as -c key=value, must not be in the list yet: key=value would be taken for the
// command.
QStringList commandArguments(const QStringList &arguments, const Settings &settings)
{
    static const QSet<QString> showsDiffs{QStringLiteral("diff"), QStringLiteral("log"), QStringLiteral("show")};
    static const QSet<QString> comparesWorkingTree{QStringLiteral("status"), QStringLiteral("diff")};
    static const QSet<QString> reachesRemotes{QStringLiteral("fetch"), QStringLiteral("pull"), QStringLiteral("push")};
    // Options of git itself (--literal-pathspecs) come before the command.
    const auto commandAt = std::find_if(arguments.cbegin(), arguments.cend(), [](const QString &a) { return !a.startsWith(u'-'); });
    if (commandAt == arguments.cend())
        return arguments;
    const QString &command = *commandAt;
    // For "--literal-pathspecs status" this is 2. Each insertion uses the same index, so later
    // ones land in front, and all stay ahead of the caller's own options and paths.
    const qsizetype after = commandAt - arguments.cbegin() + 1;
    QStringList result = arguments;
    if (settings.noExternalDiff && showsDiffs.contains(command))
        result.insert(after, QStringLiteral("--no-ext-diff"));
    if (settings.namesPackPrograms && (command == QLatin1String("fetch") || command == QLatin1String("pull")))
        result.insert(after, QStringLiteral("--upload-pack=git-upload-pack"));
    if (settings.namesPackPrograms && command == QLatin1String("push"))
        result.insert(after, QStringLiteral("--receive-pack=git-receive-pack"));
    // This depends on no flag; dirty hides changes inside a submodule but still shows that its
    // commit moved.
    if (comparesWorkingTree.contains(command))
        result.insert(after, QStringLiteral("--ignore-submodules=dirty"));
    if (reachesRemotes.contains(command))
        result.insert(after, QStringLiteral("--no-recurse-submodules"));
    return result;
}

} // namespace HelperGitUntrusted
