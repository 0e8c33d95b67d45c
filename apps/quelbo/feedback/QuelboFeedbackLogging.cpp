/*
 * Defines the Qt logging category that the analytics startup passes to ALog().
 */
#include "QuelboFeedbackLogging.h"

Q_LOGGING_CATEGORY(quelboFeedbackLog, "quelbo.feedback")
