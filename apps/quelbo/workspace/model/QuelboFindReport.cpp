/*
 * Counts a search's occurrences and words them for the results' header and foot, choosing singular
 * or plural separately for matches and files.
 */
#include "QuelboFindReport.h"

// One shared default report, built on the first call, so callers can hold the reference without
// owning anything.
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

QString QuelboFindReport::heading() const
{
    if (!truncated)
        return summary();
    const QString inFiles = files.size() == 1 ? QStringLiteral("1 file") : QString::number(files.size()) + QStringLiteral(" files");
    // Two different counts meet here: occurrences, which can exceed the limit because a line may
    // hold several, and `matchCount`, the number of lines.
    return QString::number(occurrenceCount()) + QStringLiteral("+ matches, stopped at ") + QString::number(matchCount)
        + QStringLiteral(" lines in ") + inFiles;
}

QString QuelboFindReport::truncatedNote()
{
    return QStringLiteral("The list stops at the first ") + QString::number(matchLimit)
        + QStringLiteral(" matching lines. Type more of the text to narrow the search.");
}
