/*
 * Picks two figures out of the meminfo text and compares them; now() passes the live file to
 * fromMeminfo() and takes an undecided answer as no shortage.
 */
#include "QuelboMemoryPressure.h"

#include <QFile>
#include <QList>

namespace QuelboMemoryPressure {

std::optional<bool> fromMeminfo(const QByteArray &meminfo)
{
    std::optional<qint64> total;
    std::optional<qint64> available;
    for (const QByteArray &line : meminfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        if (name != "MemTotal" && name != "MemAvailable")
            continue;
        // "MemTotal:       16318000 kB"
        const QList<QByteArray> words = line.mid(colon + 1).simplified().split(' ');
        bool number = false;
        // A missing figure is an empty string, which does not convert, so the line is skipped
        // rather than counted as 0.
        const qint64 kib = words.value(0).toLongLong(&number);
        if (!number || kib < 0)
            continue;
        (name == "MemTotal" ? total : available) = kib;
    }
    if (!total || !available || *total <= 0)
        return std::nullopt;
    // With a total of 16000000, 1599999 available is short and 1600000 is not.
    return *available * 10 < *total;
}

bool now()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A virtual file: its size reads as 0, so it is read to its end.
    return fromMeminfo(file.readAll()).value_or(false);
}

} // namespace QuelboMemoryPressure
