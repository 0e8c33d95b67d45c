/*
 * Defines the logging category to which the action log reports its failures.
 */
#include "QuelboAssistantCoreLogging.h"

Q_LOGGING_CATEGORY(quelboAssistantCoreLog, "quelbo.assistant_core")
