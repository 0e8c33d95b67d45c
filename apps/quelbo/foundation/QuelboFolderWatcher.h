#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

class QFileSystemWatcher;

// Told, on the main thread, that a watched folder changed.
class KelFSFolderMonitorProtocol {
public:
    virtual ~KelFSFolderMonitorProtocol() = default;
    virtual void folder_did_changeWithUrl(const QUrl &url) = 0;
};

// Watches one folder and reports every change of it with the folder's own URL.
class KelFSFolderMonitor : public QObject {
    Q_OBJECT
public:
    explicit KelFSFolderMonitor(const QUrl &url, QObject *parent = nullptr);
    ~KelFSFolderMonitor() override;

    QUrl url() const { return url_; }
    // False when already monitoring or when the folder cannot be watched.
    bool startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return watcher_ != nullptr; }

    std::weak_ptr<KelFSFolderMonitorProtocol> folder_delegatex;

private:
    QUrl url_;
    QFileSystemWatcher *watcher_ = nullptr;
};
