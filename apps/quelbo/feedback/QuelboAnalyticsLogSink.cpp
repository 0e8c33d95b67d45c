/*
 * Each override forwards its message at once to ALog(), called without a category, after
 * prefixed() has put the library's tag in front.
 */
#include "QuelboAnalyticsLogSink.h"

#include "libs/utilities/QuelboLog.h"

namespace {
QString prefixed(const QString &message) { return QStringLiteral("[MivraLite] ") + message; }
}

void QuelboAnalyticsLogSink::debug(const QString &message) { ALog().debug(prefixed(message)); }
void QuelboAnalyticsLogSink::info(const QString &message) { ALog().base(prefixed(message)); }
void QuelboAnalyticsLogSink::error(const QString &message) { ALog().error(prefixed(message)); }
