/*
 * Builds the string that tells one profiler entry from another.
 */
#include "QuelboWorkspaceTexts.h"

QString profilerEntryID(const QuelboProfilerEntry &entry)
{
    return QStringLiteral("%1:%2:%3").arg(entry.file).arg(entry.line).arg(entry.function);
}
