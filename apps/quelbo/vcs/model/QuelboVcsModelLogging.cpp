/*
 * Defines the Qt logging category whose messages are filtered as quelbo.vcs_model.
 */
#include "QuelboVcsModelLogging.h"

Q_LOGGING_CATEGORY(quelboVcsModelLog, "quelbo.vcs_model")
