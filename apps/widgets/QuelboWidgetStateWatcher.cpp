#include "QuelboWidgetStateWatcher.h"

#include <QDir>
#include <QFileInfo>

QuelboWidgetStateWatcher::QuelboWidgetStateWatcher(const QString &path, QObject *parent)
    : QObject(parent), path_(QFileInfo(path).absoluteFilePath())
{
    // A rename and a write come as several notices; one read is enough.
    settle_.setSingleShot(true);
    settle_.setInterval(100);
    connect(&settle_, &QTimer::timeout, this, &QuelboWidgetStateWatcher::changed);
    const auto notice = [this] {
        arm();
        settle_.start();
    };
    // A file renamed over keeps the old file's watch, if any: watch the new one.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this, notice](const QString &file) {
        watcher_.removePath(file);
        notice();
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, notice);
    arm();
}

void QuelboWidgetStateWatcher::arm()
{
    QStringList wanted;
    if (QFileInfo::exists(path_))
        wanted.append(path_);
    // The file's folder and each folder above it up to the first that
    // exists: one of them changes when the path below comes into being.
    QString folder = QFileInfo(path_).absolutePath();
    for (;;) {
        if (QFileInfo(folder).isDir()) {
            wanted.append(folder);
            break;
        }
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    const QStringList watched = watcher_.files() + watcher_.directories();
    QStringList gone;
    for (const QString &path : watched)
        if (!wanted.contains(path))
            gone.append(path);
    if (!gone.isEmpty())
        watcher_.removePaths(gone);
    QStringList added;
    for (const QString &path : wanted)
        if (!watched.contains(path))
            added.append(path);
    if (!added.isEmpty())
        watcher_.addPaths(added);
}
