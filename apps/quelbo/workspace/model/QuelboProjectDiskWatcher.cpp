/*
 * Keeps a system file watcher in step with the files and folders asked for, and turns its single
 * notices into batches. The two watch methods replace the wanted sets, and refollow then brings
 * the watcher in line with them. A notice goes through noteFile or noteFolder into a set of
 * changed paths and starts a one-shot timer; when that fires, handOn empties the sets and emits
 * one signal for files and one for folders. Paths are cleaned on the way in, both from callers and
 * from notices, so the sets can be compared as plain strings.
 */
#include "QuelboProjectDiskWatcher.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString standardized(const QString &path) { return QDir::cleanPath(path); }

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

QuelboProjectDiskWatcher::QuelboProjectDiskWatcher(QObject *parent)
    : QObject(parent)
{
    // The timer fires once per burst and is not restarted while it runs, so later notices cannot
    // delay the batch: notices at 0, 20 and 50 ms all go out at 60 ms.
    gather_.setSingleShot(true);
    gather_.setInterval(gatherMilliseconds);
    connect(&gather_, &QTimer::timeout, this, &QuelboProjectDiskWatcher::handOn);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) { noteFile(standardized(path)); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString &path) { noteFolder(standardized(path)); });
}

void QuelboProjectDiskWatcher::watchFiles(const QList<QUrl> &files)
{
    QSet<QString> next;
    for (const QUrl &url : files)
        if (url.isLocalFile())
            next.insert(standardized(url.toLocalFile()));
    // Sets are compared, so a new order or a repeated file in the list changes nothing and the
    // watcher is left alone.
    if (next == files_)
        return;
    files_ = next;
    fileFolders_.clear();
    for (const QString &file : std::as_const(files_))
        fileFolders_.insert(QFileInfo(file).path());
    refollow();
}

void QuelboProjectDiskWatcher::watchFolders(const QStringList &folders)
{
    QSet<QString> next;
    for (const QString &folder : folders)
        next.insert(standardized(folder));
    if (next == folders_)
        return;
    folders_ = next;
    refollow();
}

QStringList QuelboProjectDiskWatcher::watchedFiles() const { return sorted(files_); }

QStringList QuelboProjectDiskWatcher::watchedFolders() const { return sorted(folders_); }

void QuelboProjectDiskWatcher::refollow()
{
    // A path can be wanted for several reasons, such as a folder that is in the tree and also
    // holds an open file. Working from the union keeps it followed until the last reason is gone.
    QSet<QString> wanted = files_ + folders_ + fileFolders_;
    QSet<QString> followed;
    for (const QString &path : watcher_.files() + watcher_.directories())
        followed.insert(path);
    const QSet<QString> gone = followed - wanted;
    if (!gone.isEmpty())
        watcher_.removePaths(QStringList(gone.begin(), gone.end()));
    // The watcher cannot follow a path that does not exist. A missing file stays in files_ and is
    // picked up by noteFolder once it appears in its folder.
    QStringList added;
    for (const QString &path : wanted - followed)
        if (QFileInfo::exists(path))
            added.append(path);
    if (!added.isEmpty())
        watcher_.addPaths(added);
}

void QuelboProjectDiskWatcher::noteFile(const QString &path)
{
    // A notice may still arrive for a file that watchFiles has just dropped.
    if (!files_.contains(path))
        return;
    changedFiles_.insert(path);
    if (!gather_.isActive())
        gather_.start();
}

void QuelboProjectDiskWatcher::noteFolder(const QString &path)
{
    if (folders_.contains(path))
        changedFolders_.insert(path);
    // A followed file that was replaced or came back is followed again, and
    // counts as changed.
    if (fileFolders_.contains(path)) {
        // The watcher drops a file from its own list when it is deleted or renamed away. A wanted
        // file that exists but is not in that list has therefore come back.
        const QStringList followed = watcher_.files();
        for (const QString &file : std::as_const(files_))
            if (QFileInfo(file).path() == path && !followed.contains(file) && QFileInfo::exists(file)) {
                watcher_.addPath(file);
                changedFiles_.insert(file);
            }
    }
    // A notice from a folder followed only for its files, with none of them back, leaves both sets
    // empty and starts no timer.
    if ((!changedFolders_.isEmpty() || !changedFiles_.isEmpty()) && !gather_.isActive())
        gather_.start();
}

void QuelboProjectDiskWatcher::handOn()
{
    // A changed file is followed afresh: one replaced by a rename would
    // else stay followed through its old, deleted copy.
    const QStringList files = sorted(std::exchange(changedFiles_, {}));
    if (!files.isEmpty())
        watcher_.removePaths(files);
    // Takes up again the files just removed from the watcher, as they are still in files_. One
    // that is now deleted is skipped there and waits for a notice from its folder.
    refollow();
    // Both sets are emptied before any signal goes out, so a notice or a watch call made by a
    // receiver starts a new batch and does not alter this one.
    const QStringList folders = sorted(std::exchange(changedFolders_, {}));
    if (!files.isEmpty())
        Q_EMIT filesChanged(files);
    if (!folders.isEmpty())
        Q_EMIT foldersChanged(folders);
}
