/*
 * Defines the quelboHelperClientLog() category, which logging rules can filter by name.
 */
#include "QuelboHelperClientLogging.h"

Q_LOGGING_CATEGORY(quelboHelperClientLog, "quelbo.helper_client")
