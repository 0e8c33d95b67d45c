/*
 * Turns typed text and Helper replies into values, selections and sentences for display, without
 * calling the Helper. The functions keep no state of their own between calls: input arrives as
 * arguments, and a refusal comes back as the unexpected side of std::expected, already worded for
 * the user. For Git, isStagedChange is the shared test: gitStatusPublication uses it to tick
 * staged paths from a status reply, and gitCommitPlan uses it to find where a selection and the
 * index differ.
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

namespace QuelboServicesRules {

QString trimmedOrFallback(const QString &text, const QString &fallback)
{
    // Only the text is trimmed; the fallback is returned exactly as given.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString lastPathComponent(const QString &path)
{
    QString trimmed = path;
    // The size check stops at a lone slash, so "/" gives an empty name, while "src/app/" loses its
    // last slash and gives "app".
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed.section(u'/', -1);
}

std::expected<QString, QString> readUTF8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("The file \u201C") + QFileInfo(path).fileName()
                               + QStringLiteral("\u201D couldn\u2019t be opened."));
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() returns a lazy object, and storing it in a QString is what runs the conversion, so
    // hasError() has to be asked after this line.
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::unexpected(QStringLiteral("The file \u201C") + QFileInfo(path).fileName()
                               + QStringLiteral("\u201D couldn\u2019t be opened because it isn\u2019t in the correct format."));
    return text;
}

// ---- Package sources -------------------------------------------------------------

std::expected<QString, QString> normalizedPackageRepository(const QString &text, const QStringList &existing)
{
    const QString invalidInput = QStringLiteral("Enter an HTTP(S) package index URL without embedded credentials.");
    const QString trimmed = text.trimmed();
    // Strict mode reports malformed text as invalid, where the default tolerant mode would try to
    // correct it.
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
    while (normalized.endsWith(u'/'))
        normalized.chop(1);
    if (normalized.compare(defaultPackageSource, Qt::CaseInsensitive) == 0)
        return std::unexpected(QStringLiteral("PyPI is already the default package source."));
    // Entries are compared as stored, ignoring case, so finding a duplicate relies on them having
    // been normalised in the same way.
    for (const QString &entry : existing) {
        if (entry.compare(normalized, Qt::CaseInsensitive) == 0)
            return std::unexpected(QStringLiteral("This package source is already configured."));
    }
    return normalized;
}

QStringList sortedPackageRepositories(QStringList repositories)
{
    // The list is a by-value copy, so the caller's order is untouched; entries that compare equal
    // keep their relative order.
    std::stable_sort(repositories.begin(), repositories.end(), [](const QString &a, const QString &b) {
        return QuelboHelperText::compareLocalizedStandard(a, b) < 0;
    });
    return repositories;
}

// ---- Package search and installs -------------------------------------------------

QString packagesFoundStatus(qsizetype count)
{
    // One result reads "Found 1 PyPI package."; zero takes the plural.
    return QStringLiteral("Found ") + QString::number(count) + QStringLiteral(" PyPI package")
        + (count == 1 ? QString() : QStringLiteral("s")) + u'.';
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
    if (authority.section(u'@', -1).startsWith(u'-'))
        return std::unexpected(urlRefusal);
    const QString trimmedRevision = revision.trimmed();
    static const QRegularExpression revisionPattern(QStringLiteral("^[A-Za-z0-9._/-]+$"));
    // An empty revision is allowed and adds nothing to the requirement. The leading dash needs its
    // own test because the pattern accepts dashes anywhere.
    if (!trimmedRevision.isEmpty() && (!revisionPattern.match(trimmedRevision).hasMatch() || trimmedRevision.startsWith(u'-')))
        return std::unexpected(QStringLiteral("The revision may contain letters, numbers, dots, slashes, underscores and dashes."));
    QString requirement = url.startsWith(QStringLiteral("git+")) ? url : QStringLiteral("git+") + url;
    if (!trimmedRevision.isEmpty())
        requirement += u'@' + trimmedRevision;
    // The status line names the repository, never a token written into its address.
    return VersionControlInstall{requirement, QuelboGitRepositoryFiles::displayableRemoteURL(url)};
}

// ---- Git status -----------------------------------------------------------------------

bool isStagedChange(const QuelboHelperWire::GitChange &change)
{
    return !change.isConflicted() && !change.status.isEmpty() && change.status.at(0) != u' ' && change.status.at(0) != u'?';
}

GitStatusPublication gitStatusPublication(const QList<QuelboHelperWire::GitChange> &changes,
                                          const QSet<QString> &previousSelection)
{
    GitStatusPublication publication;
    QSet<QString> all, conflicted, staged;
    for (const auto &change : changes) {
        all.insert(change.path);
        publication.changedPaths << change.path;
        if (change.isConflicted())
            conflicted.insert(change.path);
        else if (isStagedChange(change))
            staged.insert(change.path);
    }
    // Ticks survive only for paths still in the reply, staged paths are ticked even if they were
    // not before, and conflicts are taken out last so that neither rule can bring them back. With
    // a, c and gone ticked before, and a reply of a " M", b "M " and c conflicted, the result is a
    // and b.
    publication.selectedPaths = ((previousSelection & all) | staged) - conflicted;
    // A QSet has no defined order, so the list is sorted to stay the same from one reply to the
    // next.
    publication.conflictPaths = QStringList(conflicted.cbegin(), conflicted.cend());
    std::sort(publication.conflictPaths.begin(), publication.conflictPaths.end());
    return publication;
}

QString gitStatusSummary(qsizetype conflictCount, qsizetype changeCount)
{
    // Conflicts take precedence: the change count is not mentioned while one remains.
    if (conflictCount > 0)
        return QStringLiteral("Resolve ") + QString::number(conflictCount) + QStringLiteral(" conflicted file")
            + (conflictCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" before committing");
    if (changeCount > 0)
        return QString::number(changeCount) + QStringLiteral(" changed files");
    return QStringLiteral("Working tree clean");
}

std::optional<QuelboHelperWire::GitChange> gitChangeForPath(const QList<QuelboHelperWire::GitChange> &changes,
                                                            const QString &relativePath)
{
    // The exact pass covers the whole list first, so with both "Readme" and "README" changed each
    // name finds its own entry, whatever the order. An absent original path never equals the
    // argument.
    for (const auto &change : changes) {
        if (change.path == relativePath || change.originalPath == relativePath)
            return change;
    }
    for (const auto &change : changes) {
        if (change.path.compare(relativePath, Qt::CaseInsensitive) == 0
            || (change.originalPath && change.originalPath->compare(relativePath, Qt::CaseInsensitive) == 0))
            return change;
    }
    return std::nullopt;
}

QSet<QString> selectableGitPaths(const QList<QuelboHelperWire::GitChange> &changes)
{
    QSet<QString> paths;
    for (const auto &change : changes) {
        if (!change.isConflicted())
            paths.insert(change.path);
    }
    return paths;
}

GitCommitPlan gitCommitPlan(const QList<QuelboHelperWire::GitChange> &changes, const QSet<QString> &selection)
{
    // Only differences are listed: a ticked " M" goes to stage, an unticked "A " to unstage, and a
    // ticked "A " to neither.
    GitCommitPlan plan;
    for (const auto &change : changes) {
        // isStagedChange is false for conflicts, so without this skip a selected one would land in
        // the stage list.
        if (change.isConflicted())
            continue;
        const bool selected = selection.contains(change.path);
        if (selected && !isStagedChange(change))
            plan.stage << change.path;
        else if (!selected && isStagedChange(change))
            plan.unstage << change.path;
    }
    return plan;
}

// ---- Docker ----------------------------------------------------------------------------

QString dockerConnectedStatus(qsizetype containers, qsizetype images)
{
    return QStringLiteral("Docker is connected \u00B7 ") + QString::number(containers) + QStringLiteral(" containers \u00B7 ")
        + QString::number(images) + QStringLiteral(" images");
}

std::optional<QString> repairedContainerSelection(const std::optional<QString> &selected,
                                                  const QList<QuelboHelperWire::DockerContainer> &containers)
{
    // The lambda dereferences the selection, which is fine because any_of runs only once a
    // selection is known to exist.
    if (selected && std::any_of(containers.cbegin(), containers.cend(), [&](const auto &c) { return c.id == *selected; }))
        return selected;
    // first() must not be called on an empty list, hence this return before it.
    if (containers.isEmpty())
        return std::nullopt;
    return containers.first().id;
}

} // namespace QuelboServicesRules
