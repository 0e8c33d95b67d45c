#include "QuelboFolderWatcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

KelFSFolderMonitor::KelFSFolderMonitor(const QUrl &url, QObject *parent)
    : QObject(parent)
    , url_(url)
{
}

KelFSFolderMonitor::~KelFSFolderMonitor() { stopMonitoring(); }

bool KelFSFolderMonitor::startMonitoring()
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
    QPointer<KelFSFolderMonitor> self(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [self](const QString &) {
        // Receivers live on the main thread; the notice waits for its loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (!self)
                    return;
                if (auto receiver = self->folder_delegatex.lock())
                    receiver->folder_did_changeWithUrl(self->url_);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void KelFSFolderMonitor::stopMonitoring()
{
    if (!watcher_)
        return;
    delete watcher_;
    watcher_ = nullptr;
}
