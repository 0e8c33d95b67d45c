/*
 * Defines the log category that Qt filter rules address as "quelbo.packages_model".
 */
#include "QuelboPackagesModelLogging.h"

Q_LOGGING_CATEGORY(quelboPackagesModelLog, "quelbo.packages_model")
