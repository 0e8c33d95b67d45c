#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

class QFileSystemWatcher;

// Told, on the main thread, that a watched folder changed.
class QuelboFolderWatcherClient {
public:
    virtual ~QuelboFolderWatcherClient() = default;
    virtual void folderDidChange(const QUrl &url) = 0;
};

// Watches one folder and reports every change of it with the folder's own URL.
class QuelboFolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit QuelboFolderWatcher(const QUrl &url, QObject *parent = nullptr);
    ~QuelboFolderWatcher() override;

    QUrl url() const { return url_; }
    // False when already monitoring or when the folder cannot be watched.
    bool startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return watcher_ != nullptr; }

    std::weak_ptr<QuelboFolderWatcherClient> folderDelegate;

private:
    QUrl url_;
    QFileSystemWatcher *watcher_ = nullptr;
};
