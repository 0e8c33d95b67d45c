/*
 * Defines the logging category whose filter name is quelbo.utilities.
 */
#include "QuelboUtilitiesLogging.h"

Q_LOGGING_CATEGORY(quelboUtilitiesLog, "quelbo.utilities")
