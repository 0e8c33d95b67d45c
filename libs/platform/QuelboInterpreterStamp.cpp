/*
 * Joins three file stamps, so a change in one makes the whole differ.
 */
#include "QuelboInterpreterStamp.h"

#include <QDir>
#include <QFileInfo>

QuelboInterpreterStamp QuelboInterpreterStamp::of(const QString &pythonPath)
{
    // Two folders up, with links unresolved: /p/.venv/bin/python gives /p/.venv.
    const QString environment = QFileInfo(QFileInfo(pythonPath).absolutePath()).absolutePath();
    return {QuelboFileStamp::ofLink(pythonPath), QuelboFileStamp::of(pythonPath),
            QuelboFileStamp::of(QDir(environment).filePath(QStringLiteral("pyvenv.cfg")))};
}
