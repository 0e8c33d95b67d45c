/*
 * Turns user input and tool output into values and texts for package and Docker work, keeping no
 * state between calls. Typed index and Git addresses are checked step by step and come back either
 * normalized or as a refusal to show. Pip's output is first split into error lines and other
 * lines, and the two failure reasons are then built from that split. A package failure reason can
 * be passed on to the status text, which keeps its first line. The Docker functions word container
 * states and choose which container stays selected.
 */
#include "QuelboServicesRules.h"

#include "apps/quelbo/foundation/QuelboGitRepositoryFiles.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace QuelboServicesRules {

// ---- Package sources -------------------------------------------------------------

std::expected<QString, QString> normalizedPackageRepository(const QString &text, const QStringList &existing)
{
    // Shared by the early checks below, so a blank text, a wrong scheme, a missing host and
    // embedded credentials all give the same refusal.
    const QString invalidInput = QStringLiteral("Enter an HTTP(S) package index URL without embedded credentials.");
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || !url.isValid())
        return std::unexpected(invalidInput);
    // The scheme as typed: capitals are refused, not folded.
    const QString scheme = trimmed.section(u':', 0, 0);
    if (scheme != u"https" && scheme != u"http")
        return std::unexpected(invalidInput);
    // A host that reads as an option is refused like a missing one.
    if (url.host().isEmpty() || url.host().startsWith(u'-') || !url.userName().isEmpty() || !url.password().isEmpty()
        || trimmed.section(u'#', 0, 0).section(u'/', 2, 2).contains(u'@'))
        return std::unexpected(invalidInput);
    if (!url.adjusted(QUrl::RemoveFragment).isValid())
        return std::unexpected(QStringLiteral("The package index URL is invalid."));
    // Worked on the typed text so the host keeps its letter case.
    QString normalized = trimmed.section(u'#', 0, 0);
    const auto first = std::find_if(normalized.cbegin(), normalized.cend(), [](QChar c) { return c != u'/'; });
    normalized.remove(0, first - normalized.cbegin());
    // Without this, the same index typed with and without a final slash would pass the duplicate
    // check below as two sources.
    while (normalized.endsWith(u'/'))
        normalized.chop(1);
    // Letter case is ignored here and in the loop below, for the whole address including its path,
    // although the returned text keeps the case as typed.
    if (normalized.compare(defaultPackageSource, Qt::CaseInsensitive) == 0)
        return std::unexpected(QStringLiteral("PyPI is already the default package source."));
    // Entries are compared as stored, without trimming their slashes or fragments, so the list
    // should hold values this function returned earlier.
    for (const QString &entry : existing) {
        if (entry.compare(normalized, Qt::CaseInsensitive) == 0)
            return std::unexpected(QStringLiteral("This package source is already configured."));
    }
    return normalized;
}

QStringList sortedPackageRepositories(QStringList repositories)
{
    // A stable sort leaves entries that compare as equal in the order they came in.
    std::stable_sort(repositories.begin(), repositories.end(), [](const QString &a, const QString &b) {
        return QuelboHelperText::compareLocalizedStandard(a, b) < 0;
    });
    return repositories;
}

// ---- Package search and installs -------------------------------------------------

QString packagesFoundStatus(qsizetype count)
{
    return QStringLiteral("Found ") + QString::number(count) + QStringLiteral(" PyPI package")
        + (count == 1 ? QString() : QStringLiteral("s")) + u'.';
}

namespace {

// Tells pip's routine progress lines from ones that may explain a failure. The match is
// case-sensitive and at the line start, so the line must be trimmed first. Of the warnings, just
// the retry ones count as preamble.
bool isPipPreamble(const QString &line)
{
    static const QStringList preamble = {QStringLiteral("Looking in indexes:"), QStringLiteral("Looking in links:"),
                                         QStringLiteral("Collecting "), QStringLiteral("Defaulting to user installation"),
                                         QStringLiteral("WARNING: Retrying"), QStringLiteral("Processing "),
                                         QStringLiteral("[notice]")};
    return std::any_of(preamble.begin(), preamble.end(), [&](const QString &p) { return line.startsWith(p); });
}

// Pip's output without blank and preamble lines, each list in output order. Errors have lost their
// "ERROR:" prefix.
struct PipOutputLines {
    QStringList errors;
    QStringList others;
};

PipOutputLines pipOutputLines(const QString &output)
{
    PipOutputLines lines;
    for (const QString &raw : output.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // The six characters dropped are "ERROR:" itself, so "ERROR: No matching distribution
        // found" is kept as "No matching distribution found".
        if (line.startsWith(QStringLiteral("ERROR:")))
            lines.errors << line.mid(6).trimmed();
        else if (!isPipPreamble(line))
            lines.others << line;
    }
    return lines;
}

// What pip's retries say when the index cannot be reached at all ("Name or
// service not known", "Temporary failure in name resolution", "Connection
// refused"…): the cause its final "No matching distribution" line hides.
std::optional<QString> connectionFailure(const QString &output)
{
    // Skips an optional errno and captures up to the first quote or closing bracket: "[Errno 111]
    // Connection refused'))" yields "Connection refused". It has to search the raw output, because
    // the split drops the retry warnings.
    static const QRegularExpression failed(QStringLiteral("Failed to establish a new connection: (?:\\[Errno [-0-9]+\\] )?([^'\")\\]]+)"));
    const QRegularExpressionMatch match = failed.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).trimmed();
}

} // namespace

QString pipFailureReason(const QString &output)
{
    const PipOutputLines lines = pipOutputLines(output);
    // A failed connection alone is not enough, since a later retry may have succeeded; an error
    // line must be there too. The cause goes first because packageChangeEnded shows just the first
    // line of a reason.
    if (const auto cause = connectionFailure(output); cause && !lines.errors.isEmpty())
        return QStringLiteral("No connection to the package index (%1).\n").arg(*cause) + lines.errors.join(u'\n');
    if (!lines.errors.isEmpty())
        return lines.errors.join(u'\n');
    // With no error line, the last remaining line stands for the whole output. If nothing but
    // preamble was printed, the trimmed output is returned, which is empty when pip said nothing.
    if (!lines.others.isEmpty())
        return lines.others.last();
    return output.trimmed();
}

QString packageChangeStarted(PackageChange change, const QString &name)
{
    return (change == PackageChange::install ? QStringLiteral("Installing ") : QStringLiteral("Updating ")) + name
           + QStringLiteral("\u2026");
}

QString packageChangeEnded(PackageChange change, const QString &name, const std::optional<QString> &failureReason)
{
    // Failure is decided by whether a reason is present, not by its text, so an empty reason still
    // reads as failed. Further lines are cut to keep the status on one line.
    if (failureReason)
        return (change == PackageChange::install ? QStringLiteral("Installing ") : QStringLiteral("Updating ")) + name
               + QStringLiteral(" failed: ") + failureReason->section(u'\n', 0, 0);
    return name + (change == PackageChange::install ? QStringLiteral(" installed") : QStringLiteral(" updated"))
           + QStringLiteral(". Refreshing packages\u2026");
}

QString environmentFailureReason(const QString &output)
{
    const PipOutputLines lines = pipOutputLines(output);
    if (!lines.errors.isEmpty())
        return lines.errors.join(u'\n');
    // Unlike pipFailureReason, this keeps all the remaining lines rather than the last one, and
    // does not look for a connection cause.
    if (!lines.others.isEmpty())
        return lines.others.join(u'\n');
    return output.trimmed();
}

std::expected<VersionControlInstall, QString> versionControlInstall(const QString &repositoryURL, const QString &revision)
{
    const QString urlRefusal = QStringLiteral("Use an HTTPS or SSH Git repository URL.");
    const QString url = repositoryURL.trimmed();
    static const QStringList prefixes = {QStringLiteral("https://"), QStringLiteral("ssh://"), QStringLiteral("git+https://"),
                                         QStringLiteral("git+ssh://")};
    if (std::none_of(prefixes.cbegin(), prefixes.cend(), [&url](const QString &p) { return url.startsWith(p); }))
        return std::unexpected(urlRefusal);
    // A host that reads as an option would reach git's command line as one.
    const QString withoutPrefix = url.startsWith(QStringLiteral("git+")) ? url.mid(4) : url;
    const QString authority = withoutPrefix.section(QStringLiteral("://"), 1).section(u'/', 0, 0);
    // Taking the part after the last "@" checks the host even behind a user name: "git@-host" is
    // refused just like "-host".
    if (authority.section(u'@', -1).startsWith(u'-'))
        return std::unexpected(urlRefusal);
    const QString trimmedRevision = revision.trimmed();
    static const QRegularExpression revisionPattern(QStringLiteral("^[A-Za-z0-9._/-]+$"));
    // An empty revision is allowed and simply adds nothing. The leading dash needs its own test
    // because the pattern accepts dashes anywhere; "release/1.2" passes, "-x" does not.
    if (!trimmedRevision.isEmpty() && (!revisionPattern.match(trimmedRevision).hasMatch() || trimmedRevision.startsWith(u'-')))
        return std::unexpected(QStringLiteral("The revision may contain letters, numbers, dots, slashes, underscores and dashes."));
    QString requirement = url.startsWith(QStringLiteral("git+")) ? url : QStringLiteral("git+") + url;
    if (!trimmedRevision.isEmpty())
        requirement += u'@' + trimmedRevision;
    // The status line names the repository, never a token written into its address.
    return VersionControlInstall{requirement, QuelboGitRepositoryFiles::displayableRemoteURL(url)};
}

// ---- Docker ----------------------------------------------------------------------------

QString dockerConnectedStatus(qsizetype containers, qsizetype images)
{
    return QStringLiteral("Docker is connected \u00B7 ") + QString::number(containers) + QStringLiteral(" containers \u00B7 ")
        + QString::number(images) + QStringLiteral(" images");
}

QString helperRequiredText(const QString &what)
{
    // The argument must be a verb phrase that completes "is required to".
    return QStringLiteral("Quelbo Helper is required to ") + what + QStringLiteral(": it runs the command-line tools for Quelbo.");
}

std::optional<QString> dockerStartEnded(const QString &name, const QuelboHelperWire::DockerContainerRunState &state)
{
    // No value means the container is still up, running or paused; otherwise the result is the
    // text to show. The status is lowercased first, so its letter case does not matter.
    const QString status = state.status.toLower();
    if (status == QLatin1String("running") || status == QLatin1String("paused"))
        return std::nullopt;
    // An ended container gives "web exited at once with code 1"; another state, such as
    // restarting, gives "web is restarting after exiting with code 1".
    QString text = status == QLatin1String("exited") || status == QLatin1String("dead")
                       ? name + QStringLiteral(" exited at once with code ") + QString::number(state.exitCode)
                       : name + QStringLiteral(" is ") + status + QStringLiteral(" after exiting with code ") + QString::number(state.exitCode);
    if (!state.error.trimmed().isEmpty())
        text += QStringLiteral(": ") + state.error.trimmed();
    return text;
}

std::optional<QString> repairedContainerSelection(const std::optional<QString> &selected,
                                                  const QList<QuelboHelperWire::DockerContainer> &containers)
{
    // A selection survives a new list as long as its id is still there. If it is gone, or nothing
    // was selected, the first container is taken.
    if (selected && std::any_of(containers.cbegin(), containers.cend(), [&](const auto &c) { return c.id == *selected; }))
        return selected;
    // Must come before first(), which requires a non-empty list.
    if (containers.isEmpty())
        return std::nullopt;
    return containers.first().id;
}

} // namespace QuelboServicesRules
