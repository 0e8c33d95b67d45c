/*
 * Defines the logging category whose messages appear under the name quelbo.preferences.
 */
#include "QuelboPreferencesLogging.h"

Q_LOGGING_CATEGORY(quelboPreferencesLog, "quelbo.preferences")
