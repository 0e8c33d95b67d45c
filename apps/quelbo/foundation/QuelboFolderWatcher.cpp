/*
 * Reports changes of one folder through a QFileSystemWatcher held only while monitoring runs, so
 * the pointer doubles as the running flag. A change is posted to the application object's event
 * loop, where the delegate, held weakly, gets the folder's URL if it still exists.
 */
#include "QuelboFolderWatcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

QuelboFolderWatcher::QuelboFolderWatcher(const QUrl &url, QObject *parent)
    : QObject(parent)
    , url_(url)
{
}

QuelboFolderWatcher::~QuelboFolderWatcher() { stopMonitoring(); }

bool QuelboFolderWatcher::startMonitoring()
{
    if (watcher_)
        return false;
    const QString path = url_.toLocalFile();
    if (!QFileInfo(path).isDir())
        return false;
    auto *watcher = new QFileSystemWatcher(this);
    if (!watcher->addPath(path)) {
        delete watcher;
        return false;
    }
    watcher_ = watcher;
    // The posted notice can outlive this object, so it carries a guarded pointer that reads null
    // after destruction.
    QPointer<QuelboFolderWatcher> self(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [self](const QString &) {
        // Receivers live on the main thread; the notice waits for its loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (!self)
                    return;
                if (auto receiver = self->folderDelegate.lock())
                    receiver->folderDidChange(self->url_);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void QuelboFolderWatcher::stopMonitoring()
{
    if (!watcher_)
        return;
    delete watcher_;
    watcher_ = nullptr;
}
