/*
 * Keeps a stamp of the project's .venv and signals when a fresh one differs. A change notice
 * renews the watched paths at once and starts a timer, whose end leads to judge, the one place
 * that compares stamps and emits.
 */
#include "QuelboProjectVenvWatcher.h"

#include <QDir>
#include <QFileInfo>

QuelboProjectVenvWatcher::QuelboProjectVenvWatcher(const QString &projectPath, QObject *parent)
    : QObject(parent), projectPath_(QDir::cleanPath(projectPath)), stamp_(stampOf(projectPath_))
{
    gather_.setSingleShot(true);
    gather_.setInterval(gatherMilliseconds);
    connect(&gather_, &QTimer::timeout, this, &QuelboProjectVenvWatcher::judge);
    const auto notice = [this] {
        // Folders made meanwhile are followed at once, so what goes into
        // them is heard too.
        follow();
        // A running timer isn't restarted, or a steady stream of notices could put judge off
        // without end. Notices at 0, 20 and 50 ms lead to one check at about 60 ms.
        if (!gather_.isActive())
            gather_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, notice);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, notice);
    follow();
}

bool QuelboProjectVenvWatcher::venvHasInterpreter(const QString &projectPath)
{
    const QFileInfo python(projectPath + QStringLiteral("/.venv/bin/python"));
    // QFileInfo follows links, so a python link whose target is gone counts as no interpreter.
    return python.exists() && python.isExecutable();
}

QuelboProjectVenvWatcher::Stamp QuelboProjectVenvWatcher::stampOf(const QString &projectPath)
{
    return {venvHasInterpreter(projectPath), QuelboInterpreterStamp::of(projectPath + QStringLiteral("/.venv/bin/python"))};
}

void QuelboProjectVenvWatcher::follow()
{
    QStringList wanted;
    for (const QString &folder : {projectPath_, projectPath_ + QStringLiteral("/.venv"), projectPath_ + QStringLiteral("/.venv/bin")})
        if (QFileInfo(folder).isDir())
            wanted << folder;
    const QString configuration = projectPath_ + QStringLiteral("/.venv/pyvenv.cfg");
    if (QFileInfo(configuration).isFile())
        wanted << configuration;
    const QStringList followed = watcher_.directories() + watcher_.files();
    for (const QString &path : followed)
        if (!wanted.contains(path))
            watcher_.removePath(path);
    for (const QString &path : std::as_const(wanted))
        if (!followed.contains(path))
            watcher_.addPath(path);
}

void QuelboProjectVenvWatcher::judge()
{
    // Watches are renewed before the stamp is read, so a change that comes after the reading can
    // still raise a notice.
    follow();
    const Stamp now = stampOf(projectPath_);
    if (now == stamp_)
        return;
    // Stored before the signal, so a slot that calls hasInterpreter() gets the new value.
    stamp_ = now;
    Q_EMIT changed(now.hasInterpreter);
}
