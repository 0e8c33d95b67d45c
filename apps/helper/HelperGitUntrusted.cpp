#include "apps/helper/HelperGitUntrusted.h"

#include <QList>
#include <QSet>

namespace HelperGitUntrusted {

namespace {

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
    const qsizetype first = key.indexOf(u'.');
    const qsizetype last = key.lastIndexOf(u'.');
    if (first < 0)
        return entry;
    entry.section = key.left(first).toLower();
    entry.name = key.mid(last + 1).toLower();
    if (last > first)
        entry.subsection = key.mid(first + 1, last - first - 1);
    return entry;
}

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
    QMap<QString, QString> values;  // key → harmless value, each key once
    // Always: the folder's hooks and its file-system monitor.
    values.insert(QStringLiteral("core.hooksPath"), QStringLiteral("/dev/null"));
    values.insert(QStringLiteral("core.fsmonitor"), QStringLiteral("false"));
    settings.environment.insert(QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral("true"));
    // First match wins for this one, so only the variable can set it.
    settings.environment.insert(QStringLiteral("GIT_PROXY_COMMAND"), QString());

    // Records: scope, then "key\nvalue" (or "key" alone for a bare key).
    const QList<QByteArray> fields = scopedListing.split('\0');
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QByteArray &scope = fields.at(i);
        if (scope != "local" && scope != "worktree")
            continue;
        const QByteArray &record = fields.at(i + 1);
        const qsizetype lineEnd = record.indexOf('\n');
        const Entry entry = parse(QString::fromUtf8(lineEnd < 0 ? record : record.left(lineEnd)));
        const QString &s = entry.section, &n = entry.name;
        const bool named = !entry.subsection.isEmpty();
        if (s == QLatin1String("filter") && named && (n == QLatin1String("clean") || n == QLatin1String("smudge") || n == QLatin1String("process"))) {
            // An empty command is no filter; a required one would fail without it.
            values.insert(entry.key, QString());
            values.insert(QStringLiteral("filter.%1.required").arg(entry.subsection), QStringLiteral("false"));
        } else if (s == QLatin1String("diff") && named && n == QLatin1String("textconv")) {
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
            values.insert(entry.key, QStringLiteral("ssh"));
        } else if (s == QLatin1String("core") && n == QLatin1String("askpass")) {
            values.insert(entry.key, QString());
        } else if (s == QLatin1String("core") && n == QLatin1String("pager")) {
            values.insert(entry.key, QStringLiteral("cat"));
        } else if (s == QLatin1String("pager") && !named) {
            values.insert(entry.key, QStringLiteral("false"));
        } else if ((s == QLatin1String("core") && n == QLatin1String("editor")) || (s == QLatin1String("sequence") && n == QLatin1String("editor"))) {
            values.insert(entry.key, QStringLiteral("true"));
        } else if (s == QLatin1String("core") && n == QLatin1String("alternaterefscommand")) {
            values.insert(entry.key, QStringLiteral("true"));
        } else if (s == QLatin1String("gpg") && n == QLatin1String("program")) {
            values.insert(entry.key, signingProgram(named ? entry.subsection : QStringLiteral("openpgp")));
        } else if (s == QLatin1String("gpg") && named && n == QLatin1String("defaultkeycommand")) {
            values.insert(entry.key, QString());
        } else if (s == QLatin1String("submodule") && named && n == QLatin1String("update")) {
            values.insert(entry.key, QStringLiteral("none"));
        } else if (s == QLatin1String("interactive") && n == QLatin1String("difffilter")) {
            values.insert(entry.key, QStringLiteral("cat"));
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.configArguments << QStringLiteral("-c") << it.key() + u'=' + it.value();
    return settings;
}

QStringList commandArguments(const QStringList &arguments, const Settings &settings)
{
    static const QSet<QString> showsDiffs{QStringLiteral("diff"), QStringLiteral("log"), QStringLiteral("show")};
    if (arguments.isEmpty())
        return arguments;
    const QString &command = arguments.first();
    QStringList result = arguments;
    if (settings.noExternalDiff && showsDiffs.contains(command))
        result.insert(1, QStringLiteral("--no-ext-diff"));
    if (settings.namesPackPrograms && (command == QLatin1String("fetch") || command == QLatin1String("pull")))
        result.insert(1, QStringLiteral("--upload-pack=git-upload-pack"));
    if (settings.namesPackPrograms && command == QLatin1String("push"))
        result.insert(1, QStringLiteral("--receive-pack=git-receive-pack"));
    return result;
}

} // namespace HelperGitUntrusted
