/*
 * Defines the logging category that messages carry under the name quelbo.foundation.
 */
#include "QuelboFoundationLogging.h"

Q_LOGGING_CATEGORY(quelboFoundationLog, "quelbo.foundation")
