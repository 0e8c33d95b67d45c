#include "QuelboFeatureHostLogging.h"

// Defines the category that the header declares, once for all the sources that log to it.
Q_LOGGING_CATEGORY(quelboFeatureHostLog, "quelbo.feature_host")
