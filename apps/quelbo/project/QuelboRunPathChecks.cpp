/*
 * Checks typed paths and module names and reports the result as a status or an optional instead of
 * an error. Both path checks trim first; the working directory check then goes through
 * usableProjectRoot and resolvedProjectEntry to get one absolute path before it asks the file
 * system. Nothing here creates or changes a file.
 */
#include "apps/quelbo/project/QuelboRunPathChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

QuelboExecutablePathCheck validatedExecutablePath(const QString &text)
{
    QuelboExecutablePathCheck check{text.trimmed(), QuelboExecutablePathStatus::empty};
    if (check.path.isEmpty())
        return check;
    // No shell expansion takes place, so "~/bin/python" is reported as notAbsolute.
    if (!check.path.startsWith(QLatin1Char('/'))) {
        check.status = QuelboExecutablePathStatus::notAbsolute;
        return check;
    }
    struct stat info {};
    // stat follows symbolic links, so a link to a folder is reported as a directory, and a link
    // whose target is gone as missing.
    if (::stat(QFile::encodeName(check.path).constData(), &info) != 0) {
        // Any other failure (a permission, a loop) leaves the decision to the run.
        check.status = (errno == ENOENT || errno == ENOTDIR) ? QuelboExecutablePathStatus::missing : QuelboExecutablePathStatus::found;
        return check;
    }
    check.status = S_ISDIR(info.st_mode) ? QuelboExecutablePathStatus::directory : QuelboExecutablePathStatus::found;
    return check;
}

std::optional<QString> usableProjectRoot(const std::optional<QString> &projectRoot)
{
    if (!projectRoot || !projectRoot->startsWith(QLatin1Char('/')))
        return std::nullopt;
    return QDir::cleanPath(*projectRoot);
}

std::optional<QString> resolvedProjectEntry(const QString &text, const std::optional<QString> &projectRoot)
{
    const QString entry = text.trimmed();
    if (entry.isEmpty())
        return std::nullopt;
    // An absolute entry needs no root, so it resolves even when no project is open.
    if (entry.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(entry);
    const auto root = usableProjectRoot(projectRoot);
    if (!root)
        return std::nullopt;
    // cleanPath works on the text alone and does not look at the disk: root "/work/app" with entry
    // "src/./tools" gives "/work/app/src/tools".
    return QDir::cleanPath(*root + QLatin1Char('/') + entry);
}

QuelboWorkingDirectoryCheck validatedWorkingDirectory(const QString &text, const std::optional<QString> &projectRoot)
{
    QuelboWorkingDirectoryCheck check;
    check.entry = text.trimmed();
    const auto root = usableProjectRoot(projectRoot);
    // An empty entry means the project folder itself, so it is settled before any path is
    // resolved; without a usable root, resolvedPath stays empty.
    if (check.entry.isEmpty()) {
        check.status = root ? QuelboWorkingDirectoryStatus::usesProjectFolder : QuelboWorkingDirectoryStatus::noProjectFolder;
        check.resolvedPath = root.value_or(QString());
        return check;
    }
    const auto resolved = resolvedProjectEntry(check.entry, root);
    // The entry is not empty here and an absolute one would have resolved, so this is a relative
    // entry without a usable root.
    if (!resolved) {
        check.status = QuelboWorkingDirectoryStatus::noProjectFolder;
        return check;
    }
    check.resolvedPath = *resolved;
    const QFileInfo info(*resolved);
    if (!info.exists())
        check.status = QuelboWorkingDirectoryStatus::missing;
    else
        check.status = info.isDir() ? QuelboWorkingDirectoryStatus::valid : QuelboWorkingDirectoryStatus::notDirectory;
    return check;
}

bool isPythonModuleName(const QString &text)
{
    // Each part between dots must start with a letter or an underscore, so "-c", "2to3" and "a..b"
    // do not match. The static expression is built once and reused by later calls.
    static const QRegularExpression dotted(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    return dotted.match(text).hasMatch();
}
