/*
 * Defines the logging category under which runtime messages are filtered.
 */
#include "QuelboRuntimeLogging.h"

Q_LOGGING_CATEGORY(quelboRuntimeLog, "quelbo.runtime")
