/*
 * Folder notices start a 60 ms single-shot timer, and its timeout compares a fresh look at
 * .venv/bin/python with the stored answer, emitting changed() only when the two differ. follow()
 * keeps the watched set equal to those of the three folders that exist now. It runs at
 * construction, on every notice and again before judging.
 */
#include "QuelboProjectVenvWatcher.h"

#include <QDir>
#include <QFileInfo>

QuelboProjectVenvWatcher::QuelboProjectVenvWatcher(const QString &projectPath, QObject *parent)
    : QObject(parent), projectPath_(QDir::cleanPath(projectPath)), hasInterpreter_(venvHasInterpreter(projectPath))
{
    gather_.setSingleShot(true);
    gather_.setInterval(gatherMilliseconds);
    connect(&gather_, &QTimer::timeout, this, &QuelboProjectVenvWatcher::judge);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // Folders made meanwhile are followed at once, so what goes into
        // them is heard too.
        follow();
        // A running timer is left alone, so the judgement comes about 60 ms after the first
        // notice. Restarting it would let a steady stream of notices put the judgement off again
        // and again.
        if (!gather_.isActive())
            gather_.start();
    });
    follow();
}

bool QuelboProjectVenvWatcher::venvHasInterpreter(const QString &projectPath)
{
    const QFileInfo python(projectPath + QStringLiteral("/.venv/bin/python"));
    return python.exists() && python.isExecutable();
}

void QuelboProjectVenvWatcher::follow()
{
    QStringList wanted;
    for (const QString &folder : {projectPath_, projectPath_ + QStringLiteral("/.venv"), projectPath_ + QStringLiteral("/.venv/bin")})
        if (QFileInfo(folder).isDir())
            wanted << folder;
    const QStringList followed = watcher_.directories();
    for (const QString &folder : followed)
        if (!wanted.contains(folder))
            watcher_.removePath(folder);
    for (const QString &folder : std::as_const(wanted))
        if (!followed.contains(folder))
            watcher_.addPath(folder);
}

void QuelboProjectVenvWatcher::judge()
{
    follow();
    const bool now = venvHasInterpreter(projectPath_);
    if (now == hasInterpreter_)
        return;
    hasInterpreter_ = now;
    Q_EMIT changed(now);
}
