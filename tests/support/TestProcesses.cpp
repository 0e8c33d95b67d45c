/*
 * Watches and ends other processes through Linux's /proc, which is read anew on each call, so an
 * answer can be out of date as soon as it is given. Ending a folder's processes builds on the
 * rest: they are found by their program's path, signalled, then polled until their state says they
 * have ended.
 */
#include "support/TestProcesses.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include <csignal>

namespace {

// The fields of /proc/<pid>/stat after the command name, which may itself
// hold spaces and parentheses; empty when the process is gone.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The last ')' closes the name even when the name holds one: "7 (a) b) S 1" leaves "S" and
    // "1", so the state is field 0 and the parent field 1.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>{} : text.mid(close + 2).split(' ');
}

} // namespace

bool processEnded(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.isEmpty() || fields[0] == "Z";
}

qint64 parentOf(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() < 2 ? 0 : fields[1].toLongLong();
}

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        if (condition())
            return true;
        QThread::msleep(25);
    }
    // A last look, since the condition may have come true during the final sleep.
    return condition();
}

void endProcessesRunFrom(const QString &folder)
{
    // The closing slash keeps /tmp/a from matching a program in /tmp/ab.
    const QString inside = QDir::cleanPath(folder) + QLatin1Char('/');
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // Another user's process has no readable exe link.
        if (numeric && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().startsWith(inside))
            found.append(pid);
    }
    // All are asked before any is waited for, so they shut down side by side.
    for (const qint64 pid : found)
        ::kill(pid_t(pid), SIGTERM);
    for (const qint64 pid : found)
        if (!waitUntil([pid] { return processEnded(pid); }, 10000))
            ::kill(pid_t(pid), SIGKILL);
}

namespace {

// The field is passed with its colon. The kernel counts in kB, so "VmRSS: 2048 kB" gives 2097152;
// a zombie has no such line and gives -1.
qint64 statusBytes(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 peakMemoryOf(qint64 pid)
{
    return statusBytes(pid, "VmHWM:");
}

qint64 residentMemoryOf(qint64 pid)
{
    return statusBytes(pid, "VmRSS:");
}

void resetPeakMemoryOf(qint64 pid)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
