#pragma once

#include <QLoggingCategory>
#include <QString>

// The log category of this library's own lines ("quelbo.analytics"); the
// process's message handler writes them to its log file and the system log.
Q_DECLARE_LOGGING_CATEGORY(quelboAnalyticsLog)

// The library's lines, prefixed "[MivraLite] ": debug at debug, information
// at base, errors at error. A line never holds the key or a user's text.
void analyticsLogDebug(const QString &message);
void analyticsLogInfo(const QString &message);
void analyticsLogError(const QString &message);
