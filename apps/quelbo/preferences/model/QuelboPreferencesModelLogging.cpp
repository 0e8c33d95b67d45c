#include "QuelboPreferencesModelLogging.h"

Q_LOGGING_CATEGORY(quelboPreferencesModelLog, "quelbo.preferences_model")
