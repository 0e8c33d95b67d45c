/*
 * Defines the logging category that the shell code writes to.
 */
#include "QuelboShellLogging.h"

Q_LOGGING_CATEGORY(quelboShellLog, "quelbo.shell")
