/*
 * Turns a list of git changes and the text of files into the values and sentences the commit panel
 * needs, keeping no state between calls. A status reply goes through gitStatusPublication(), which
 * works out the new selection; gitCommitPaths() later turns a selection into the paths to commit.
 * Both leave conflicted changes out. The staging rules read the two columns of a change's status,
 * the index first and the working tree second.
 */
#include "QuelboGitStatusRules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace QuelboGitStatusRules {

// Trailing slashes are dropped first, so "src/app/" gives "app" and not an empty name. A lone "/"
// is kept by the loop and gives an empty string.
QString lastPathComponent(const QString &path)
{
    QString trimmed = path;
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
    QString text = decoder.decode(file.readAll());
    // The decoder puts replacement characters in place of invalid bytes and only notes the error,
    // so this is asked after decoding and before the text is handed on.
    if (decoder.hasError())
        return std::unexpected(QStringLiteral("The file \u201C") + QFileInfo(path).fileName()
                               + QStringLiteral("\u201D couldn\u2019t be opened because it isn\u2019t in the correct format."));
    return text;
}

bool isStagedChange(const QuelboHelperWire::GitChange &change)
{
    return !change.isConflicted() && !change.status.isEmpty() && change.status.at(0) != u' ' && change.status.at(0) != u'?';
}

bool isPartlyStaged(const QuelboHelperWire::GitChange &change)
{
    return isStagedChange(change) && change.status.size() >= 2 && change.status.at(1) != u' ';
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
    // Earlier choices survive only while their path is still in the reply, and staged paths are
    // added even if they were not chosen before. Conflicts are subtracted last, so neither source
    // can bring one in. With a and b chosen before, and a reply of a unstaged, c staged and d
    // conflicted, the result is a and c.
    publication.selectedPaths = ((previousSelection & all) | staged) - conflicted;
    publication.conflictPaths = QStringList(conflicted.cbegin(), conflicted.cend());
    // A set has no fixed order; sorting keeps the list the same from one reply to the next.
    std::sort(publication.conflictPaths.begin(), publication.conflictPaths.end());
    return publication;
}

// The first case that holds wins: conflicts hide the operation, and the operation hides the count
// of changes.
QString gitStatusSummary(qsizetype conflictCount, qsizetype changeCount, std::optional<QuelboGitConflictOperation> operation)
{
    if (conflictCount > 0)
        return QStringLiteral("Resolve ") + QString::number(conflictCount) + QStringLiteral(" conflicted file")
            + (conflictCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" before committing");
    if (operation)
        return QuelboGitConflict::operationName(*operation) + QStringLiteral(" in progress. ") + gitOperationHint(*operation, 0);
    if (changeCount > 0)
        return QString::number(changeCount) + QStringLiteral(" changed files");
    return QStringLiteral("Working tree clean");
}

// While conflicts remain the advice is the same for every operation; only afterwards does the
// finishing step depend on which one it is.
QString gitOperationHint(QuelboGitConflictOperation operation, qsizetype conflictCount)
{
    if (conflictCount > 0)
        return QStringLiteral("Edit each file until it reads as it should, then mark it resolved.");
    switch (operation) {
    case QuelboGitConflictOperation::merge:
        return QStringLiteral("Every conflict is resolved: commit the merge to finish it.");
    case QuelboGitConflictOperation::rebase:
        return QStringLiteral("Every conflict is resolved: continue the rebase to finish it.");
    case QuelboGitConflictOperation::cherryPick:
        return QStringLiteral("Every conflict is resolved: continue the cherry-pick to finish it.");
    case QuelboGitConflictOperation::revert:
        return QStringLiteral("Every conflict is resolved: continue the revert to finish it.");
    }
    return {};
}

// "a\n<<<<<<< HEAD" gives 2. A marker counts only at the start of a line, and the size is compared
// with 7 before the eighth character is read.
std::optional<qsizetype> firstConflictMarkerLine(const QString &text)
{
    qsizetype line = 1;
    qsizetype start = 0;
    while (start <= text.size()) {
        const QStringView rest = QStringView(text).mid(start);
        // Seven marks then a space or the line's end: a longer rule of "="
        // (a heading's underline) is text, not a marker.
        for (const char *marker : {"<<<<<<<", "|||||||", "=======", ">>>>>>>"})
            if (rest.startsWith(QLatin1String(marker))
                && (rest.size() == 7 || rest[7] == u' ' || rest[7] == u'\n' || rest[7] == u'\r'))
                return line;
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            break;
        start = end + 1;
        ++line;
    }
    return std::nullopt;
}

// The selection is matched by a change's current path. A chosen rename from old.py to new.py adds
// new.py, then old.py; without the old path its removal would stay out of the commit.
QStringList gitCommitPaths(const QList<QuelboHelperWire::GitChange> &changes, const QSet<QString> &selection)
{
    QStringList paths;
    for (const auto &change : changes) {
        if (change.isConflicted() || !selection.contains(change.path))
            continue;
        paths << change.path;
        if (change.originalPath && *change.originalPath != change.path)
            paths << *change.originalPath;
    }
    return paths;
}

// Two full passes, so an exact match late in the list wins over an earlier one that differs in
// case: asked for "README.md", a list of "Readme.md" and "README.md" gives the second.
std::optional<QuelboHelperWire::GitChange> gitChangeForPath(const QList<QuelboHelperWire::GitChange> &changes,
                                                            const QString &relativePath)
{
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

// Leaves out the conflicted changes that gitCommitPaths() would skip anyway; a path listed twice
// appears once.
QSet<QString> selectableGitPaths(const QList<QuelboHelperWire::GitChange> &changes)
{
    QSet<QString> paths;
    for (const auto &change : changes) {
        if (!change.isConflicted())
            paths.insert(change.path);
    }
    return paths;
}

} // namespace QuelboGitStatusRules
