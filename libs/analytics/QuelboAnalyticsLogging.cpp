/*
 * Sends the three public calls through one helper, logLine, which adds the prefix and hands the
 * line to the category, so a change there reaches all three levels at once.
 */
#include "QuelboAnalyticsLogging.h"

#include "libs/utilities/QuelboLog.h"
#include "libs/analytics/QuelboAnalyticsLogging.h"

Q_LOGGING_CATEGORY(quelboAnalyticsLog, "quelbo.analytics")

namespace {

void logLine(const QString &message, QuelboLogLevel level)
{
    ALog(quelboAnalyticsLog()).log(QStringLiteral("[MivraLite] ") + message, level);
}

} // namespace

void analyticsLogDebug(const QString &message) { logLine(message, QuelboLogLevel::debug); }
void analyticsLogInfo(const QString &message) { logLine(message, QuelboLogLevel::base); }
void analyticsLogError(const QString &message) { logLine(message, QuelboLogLevel::error); }
