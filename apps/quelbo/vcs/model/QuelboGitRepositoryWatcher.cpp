/*
 * Watches a repository's git folder and its refs folders and turns a burst of directory
 * notifications into one changed(). Each notification restarts a single-shot timer; when it runs
 * out, the watched folders are brought up to date and the change is announced. rearm() compares
 * what foldersToWatch() finds on disk with what is watched and touches only the difference.
 */
#include "QuelboGitRepositoryWatcher.h"

#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

QuelboGitRepositoryWatcher::QuelboGitRepositoryWatcher(const QUrl &projectURL, QObject *parent)
    : QObject(parent), projectURL_(projectURL)
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] {
        // Done before the announcement, so a branch folder made during the burst is already
        // watched when listeners read the repository.
        rearm();
        Q_EMIT changed();
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &QuelboGitRepositoryWatcher::noteChange);
    rearm();
}

void QuelboGitRepositoryWatcher::noteChange()
{
    // Every change restarts the wait: one announcement per burst.
    settle_.start();
}

QStringList QuelboGitRepositoryWatcher::foldersToWatch() const
{
    const auto gitDirectory = QuelboGitConflict::gitDirectory(projectURL_);
    if (!gitDirectory)
        return {};
    // rearm() compares folders as strings, so the path is brought to one spelling.
    const QString gitFolder = QDir::cleanPath(gitDirectory->toLocalFile());
    if (!QFileInfo(gitFolder).isDir())
        return {};
    QStringList folders{gitFolder};
    // A linked worktree keeps its refs in the repository it belongs to.
    QString common = gitFolder;
    QFile commonFile(gitFolder + QStringLiteral("/commondir"));
    if (commonFile.open(QIODevice::ReadOnly)) {
        const QString named = QString::fromUtf8(commonFile.readAll()).trimmed();
        // In /r/.git/worktrees/w the file commonly holds "../..", which resolves to /r/.git; an
        // absolute path is taken as it stands.
        if (!named.isEmpty())
            common = QDir::cleanPath(QDir::isAbsolutePath(named) ? named : gitFolder + u'/' + named);
        if (common != gitFolder && QFileInfo(common).isDir())
            folders << common;
    }
    const QString refs = common + QStringLiteral("/refs");
    if (QFileInfo(refs).isDir()) {
        folders << refs;
        // QFileSystemWatcher does not look into subfolders, and a branch feature/login lives in
        // refs/heads/feature, so each level is listed.
        QDirIterator below(refs, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (below.hasNext())
            folders << below.next();
    }
    return folders;
}

void QuelboGitRepositoryWatcher::rearm()
{
    const QStringList wanted = foldersToWatch();
    const QStringList watched = watcher_.directories();
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());
    QStringList gone;
    for (const QString &folder : watched)
        if (!wantedSet.contains(folder))
            gone << folder;
    // Qt prints a warning when given an empty list.
    if (!gone.isEmpty())
        watcher_.removePaths(gone);
    QStringList fresh;
    for (const QString &folder : wanted)
        if (!watched.contains(folder))
            fresh << folder;
    if (!fresh.isEmpty())
        watcher_.addPaths(fresh);
}
