#pragma once

#include <QLoggingCategory>

// The log category of the chrome and its model ("quelbo.workspace_chrome"); the process's
// message handler writes them to its log file and the system log.
Q_DECLARE_LOGGING_CATEGORY(quelboWorkspaceChromeLog)
