/*
 * Defines the logging category that lets helper protocol messages be filtered separately.
 */
#include "QuelboHelperProtocolLogging.h"

Q_LOGGING_CATEGORY(quelboHelperProtocolLog, "quelbo.helper_protocol")
