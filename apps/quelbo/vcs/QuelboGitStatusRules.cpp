#include "QuelboGitStatusRules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace QuelboGitStatusRules {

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
    if (decoder.hasError())
        return std::unexpected(QStringLiteral("The file \u201C") + QFileInfo(path).fileName()
                               + QStringLiteral("\u201D couldn\u2019t be opened because it isn\u2019t in the correct format."));
    return text;
}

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
    publication.selectedPaths = ((previousSelection & all) | staged) - conflicted;
    publication.conflictPaths = QStringList(conflicted.cbegin(), conflicted.cend());
    std::sort(publication.conflictPaths.begin(), publication.conflictPaths.end());
    return publication;
}

QString gitStatusSummary(qsizetype conflictCount, qsizetype changeCount)
{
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
    GitCommitPlan plan;
    for (const auto &change : changes) {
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

} // namespace QuelboGitStatusRules
