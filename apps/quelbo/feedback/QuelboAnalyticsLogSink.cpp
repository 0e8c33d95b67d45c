#include "QuelboAnalyticsLogSink.h"

#include "libs/utilities/QuelboLog.h"

namespace {
QString prefixed(const QString &message) { return QStringLiteral("[MivraLite] ") + message; }
}

void QuelboMivraLiteLogger::debug(const QString &message) { ALog().xdebug(prefixed(message)); }
void QuelboMivraLiteLogger::info(const QString &message) { ALog().xbase(prefixed(message)); }
void QuelboMivraLiteLogger::error(const QString &message) { ALog().xerror(prefixed(message)); }
