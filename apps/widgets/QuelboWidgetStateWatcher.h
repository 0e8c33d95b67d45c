#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when the state file may have changed. The application replaces the
// file by renaming a new one over it, which ends a watch on the file itself,
// so the folders above it are watched too and the file's watch is set again
// each time; a folder that does not exist yet is waited for from the
// nearest one that does.
class QuelboWidgetStateWatcher final : public QObject {
    Q_OBJECT
public:
    explicit QuelboWidgetStateWatcher(const QString &path, QObject *parent = nullptr);

Q_SIGNALS:
    // Once for a burst of changes.
    void changed();

private:
    void arm();

    QString path_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};
