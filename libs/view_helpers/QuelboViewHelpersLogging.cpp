/*
 * Defines the logging category under which QuelboViewShorthands reports missing parents.
 */
#include "QuelboViewHelpersLogging.h"

Q_LOGGING_CATEGORY(quelboViewHelpersLog, "quelbo.view_helpers")
