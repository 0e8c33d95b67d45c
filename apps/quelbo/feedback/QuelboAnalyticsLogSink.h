#pragma once

#include "libs/analytics/QuelboAnalyticsLog.h"

// The library's log lines in the application's log, prefixed "[MivraLite] ":
// debug at debug, information at base, errors at error.
class QuelboAnalyticsLogSink : public QuelboAnalyticsLogReceiver {
public:
    void debug(const QString &message) override;
    void info(const QString &message) override;
    void error(const QString &message) override;
};
