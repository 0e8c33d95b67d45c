#include "QuelboFindReport.h"

const QuelboFindReport &QuelboFindReport::empty()
{
    static const QuelboFindReport report;
    return report;
}

qint64 QuelboFindReport::occurrenceCount() const
{
    qint64 count = 0;
    for (const QuelboFindFile &file : files)
        for (const QuelboFindMatch &match : file.matches)
            count += match.occurrences;
    return count;
}

QString QuelboFindReport::summary() const
{
    const qint64 count = occurrenceCount();
    const QString matches = count == 1 ? QStringLiteral("1 match") : QString::number(count) + QStringLiteral(" matches");
    const QString inFiles = files.size() == 1 ? QStringLiteral("1 file") : QString::number(files.size()) + QStringLiteral(" files");
    return matches + QStringLiteral(" in ") + inFiles;
}
