#pragma once

// A program under a benchmark's own home: the built Helper copied where the
// application looks for it and started there as on a user's machine, and a
// program ended as a session's end ends it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace benchprocess {

// Asks a program to quit as a session ending does, and makes sure it has.
inline void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(60000))
        process.kill();
    process.waitForFinished();
}

// Installs `built` in the home at `root` and starts it with `environment`,
// giving it up to 3 s to open its socket; false when it could not be put
// there (the program then starts without a Helper).
inline bool startInstalledHelper(QProcess &helper, const QString &built, const QString &root,
                                 const QProcessEnvironment &environment)
{
    const QString installed = root + "/.local/share/QuelboHelper/bin/quelbo-helper";
    if (!QFileInfo::exists(built) || !QDir().mkpath(QFileInfo(installed).absolutePath()) || !QFile::copy(built, installed))
        return false;
    helper.setProcessEnvironment(environment);
    helper.setStandardOutputFile(QProcess::nullDevice());
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start(installed, {});
    for (int wait = 0; wait < 300 && !QFileInfo::exists(root + "/run/com.quelbo.macOS.helper"); ++wait)
        QThread::msleep(10);
    return true;
}

} // namespace benchprocess
