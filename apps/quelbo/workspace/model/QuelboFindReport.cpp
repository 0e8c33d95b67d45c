#include "QuelboFindReport.h"

const QuelboFindReport &QuelboFindReport::empty()
{
    static const QuelboFindReport report;
    return report;
}

QString QuelboFindReport::summary() const
{
    const QString matches = matchCount == 1 ? QStringLiteral("1 match") : QString::number(matchCount) + QStringLiteral(" matches");
    const QString inFiles = files.size() == 1 ? QStringLiteral("1 file") : QString::number(files.size()) + QStringLiteral(" files");
    return matches + QStringLiteral(" in ") + inFiles;
}
