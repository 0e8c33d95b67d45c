#include "QuelboHelperSetupLogging.h"

Q_LOGGING_CATEGORY(quelboHelperSetupLog, "quelbo.helper_setup")
