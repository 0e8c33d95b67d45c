#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

// Watches what git changes when a commit, checkout, stash, reset, branch or
// fetch is made in a terminal or another program: the repository's git
// folder (HEAD, index, packed-refs and the operation markers are replaced
// there by renames) and every folder under refs. A burst of changes is
// announced once, shortly after it ends. A folder that is no repository yet
// is followed once rearm() finds one.
class QuelboGitRepositoryWatcher : public QObject {
    Q_OBJECT
public:
    explicit QuelboGitRepositoryWatcher(const QUrl &projectURL, QObject *parent = nullptr);

    // Watches the folders the repository has now (a branch folder made or
    // removed since, a repository made or deleted); cheap when nothing changed.
    void rearm();
    QStringList watchedFolders() const { return watcher_.directories(); }
    // How long a burst is waited out before changed() (milliseconds).
    static constexpr int settleMilliseconds = 150;

Q_SIGNALS:
    void changed();

private:
    // The git folder and the folders below refs of the folder it shares them with.
    QStringList foldersToWatch() const;
    void noteChange();

    QUrl projectURL_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};
