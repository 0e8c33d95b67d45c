/*
 * Defines the logging category whose messages can be filtered as "quelbo.platform".
 */
#include "QuelboPlatformLogging.h"

Q_LOGGING_CATEGORY(quelboPlatformLog, "quelbo.platform")
