/*
 * Defines the logging category that filter rules address as "quelbo.services_model".
 */
#include "QuelboServicesModelLogging.h"

Q_LOGGING_CATEGORY(quelboServicesModelLog, "quelbo.services_model")
