/*
 * Defines the log category that logging rules address as "quelbo.project".
 */
#include "QuelboProjectLogging.h"

Q_LOGGING_CATEGORY(quelboProjectLog, "quelbo.project")
