#pragma once

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

// Follows one window's files on disk through the system's change notices,
// never by polling: the files open in its tabs and the folders its project
// tree lists. Notices that come in a burst (a checkout, a formatter going
// over many files, a program writing in pieces) are handed on together, a
// moment after the first of them. A file another program replaces by a new
// one (written aside, then renamed over it) stays followed.
class QuelboProjectDiskWatcher : public QObject {
    Q_OBJECT
public:
    explicit QuelboProjectDiskWatcher(QObject *parent = nullptr);

    // The sets to follow; each call replaces the last one.
    void watchFiles(const QList<QUrl> &files);
    void watchFolders(const QStringList &folders);
    QStringList watchedFiles() const;
    QStringList watchedFolders() const;

    // How long a burst of notices is gathered before it is handed on.
    static constexpr int gatherMilliseconds = 60;

Q_SIGNALS:
    // Followed files written, replaced or deleted (standardized paths).
    void filesChanged(const QStringList &files);
    // Followed folders whose entries changed (standardized paths).
    void foldersChanged(const QStringList &folders);

private:
    void noteFile(const QString &path);
    void noteFolder(const QString &path);
    void refollow();
    void handOn();

    QFileSystemWatcher watcher_;
    QTimer gather_;
    QSet<QString> files_;
    QSet<QString> folders_;
    // The folders of the files, followed too: a file replaced by a rename
    // announces itself there.
    QSet<QString> fileFolders_;
    QSet<QString> changedFiles_;
    QSet<QString> changedFolders_;
};
