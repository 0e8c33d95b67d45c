#include "QuelboWorkspaceTexts.h"

QString trimmedOrFallback(const QString &text, const QString &fallback)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString profilerEntryID(const QuelboProfilerEntry &entry)
{
    return QStringLiteral("%1:%2:%3").arg(entry.file).arg(entry.line).arg(entry.function);
}
