/*
 * Defines the logging category whose messages Qt's filter rules address as "quelbo.vcs".
 */
#include "QuelboVcsLogging.h"

Q_LOGGING_CATEGORY(quelboVcsLog, "quelbo.vcs")
