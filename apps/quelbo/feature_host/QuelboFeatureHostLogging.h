#pragma once

#include <QLoggingCategory>

// The log category of this library's own lines ("quelbo.feature_host"); the process's
// message handler writes them to its log file and the system log.
Q_DECLARE_LOGGING_CATEGORY(quelboFeatureHostLog)
