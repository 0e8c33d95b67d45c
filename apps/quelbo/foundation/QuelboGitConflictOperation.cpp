/*
 * Tells which git operation is unfinished by looking for marker files, without running git. The
 * search first settles which directory holds the markers, then tests them in order of precedence
 * and returns at the first hit. The title and the command text both derive from operationName, so
 * a name changed there changes them too.
 */
#include "QuelboGitConflictOperation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace QuelboGitConflict {

namespace {
// A dangling symbolic link counts as present, which exists() alone would deny.
bool present(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

std::optional<QUrl> gitDirectory(const QUrl &projectRoot)
{
    const QString root = QDir::cleanPath(projectRoot.toLocalFile());
    const QString dotGit = root + QStringLiteral("/.git");
    const QFileInfo info(dotGit);
    if (info.isDir())
        return QUrl::fromLocalFile(dotGit + u'/');
    if (!info.exists())
        return std::nullopt;
    QFile file(dotGit);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(file.readAll());
    // Bytes that are not valid UTF-8 are refused here rather than turned into a path with
    // replacement characters.
    if (utf8.hasError() || !text.startsWith(QLatin1String("gitdir:")))
        return std::nullopt;
    // Drops the 7 characters of "gitdir:" and the blanks and line end around the path.
    const QString target = text.mid(7).trimmed();
    if (target.isEmpty())
        return std::nullopt;
    if (target.startsWith(u'/'))
        return QUrl::fromLocalFile(target.endsWith(u'/') ? target : target + u'/');
    // A relative target counts from the project root: root /w/app with "gitdir:
    // ../main/.git/worktrees/app" gives /w/main/.git/worktrees/app/.
    return QUrl::fromLocalFile(QDir::cleanPath(root + u'/' + target) + u'/');
}

std::optional<QuelboGitConflictOperation> detect(const QUrl &projectRoot)
{
    const auto directory = gitDirectory(projectRoot);
    if (!directory)
        return std::nullopt;
    const QDir dir(directory->toLocalFile());
    // REBASE_HEAD is not a marker: git may leave it behind a finished rebase.
    for (const char *marker : {"rebase-merge", "rebase-apply"}) {
        if (present(dir.filePath(QLatin1String(marker))))
            return QuelboGitConflictOperation::rebase;
    }
    if (present(dir.filePath(QStringLiteral("MERGE_HEAD"))))
        return QuelboGitConflictOperation::merge;
    // Reached only without a rebase folder, since a rebase stopped on a commit can leave this file
    // too.
    if (present(dir.filePath(QStringLiteral("CHERRY_PICK_HEAD"))))
        return QuelboGitConflictOperation::cherryPick;
    if (present(dir.filePath(QStringLiteral("REVERT_HEAD"))))
        return QuelboGitConflictOperation::revert;
    return std::nullopt;
}

QString operationName(QuelboGitConflictOperation operation)
{
    switch (operation) {
    case QuelboGitConflictOperation::merge:
        return QStringLiteral("Merge");
    case QuelboGitConflictOperation::rebase:
        return QStringLiteral("Rebase");
    case QuelboGitConflictOperation::cherryPick:
        return QStringLiteral("Cherry-Pick");
    case QuelboGitConflictOperation::revert:
        return QStringLiteral("Revert");
    }
    return {};
}

QString abortTitle(QuelboGitConflictOperation operation) { return QStringLiteral("Abort ") + operationName(operation); }

// Lower-casing "Cherry-Pick" gives "cherry-pick", the spelling of git's own command.
QString gitCommand(QuelboGitConflictOperation operation) { return operationName(operation).toLower(); }

} // namespace QuelboGitConflict
