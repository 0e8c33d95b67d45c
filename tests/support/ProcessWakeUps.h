#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// How often the threads of a process have given up the processor to wait
// so far (their voluntary context switches): each is a wake-up of the
// process. Zero for a process that is gone.
inline qint64 processWakeUps(qint64 pid)
{
    qint64 total = 0;
    for (const QString &thread : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(thread));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLongLong();
    }
    return total;
}
