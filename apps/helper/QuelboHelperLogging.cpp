/*
 * Defines the category whose name, quelbo.helper, logging filter rules match.
 */
#include "QuelboHelperLogging.h"

Q_LOGGING_CATEGORY(quelboHelperLog, "quelbo.helper")
