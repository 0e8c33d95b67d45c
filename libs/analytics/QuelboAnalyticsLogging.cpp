#include "QuelboAnalyticsLogging.h"

#include "libs/utilities/QuelboLog.h"

Q_LOGGING_CATEGORY(quelboAnalyticsLog, "quelbo.analytics")

namespace {

void logLine(const QString &message, QuelboLogLevel level)
{
    ALog().log(quelboAnalyticsLog(), QStringLiteral("[MivraLite] ") + message, level);
}

} // namespace

void analyticsLogDebug(const QString &message) { logLine(message, QuelboLogLevel::debug); }
void analyticsLogInfo(const QString &message) { logLine(message, QuelboLogLevel::base); }
void analyticsLogError(const QString &message) { logLine(message, QuelboLogLevel::error); }
