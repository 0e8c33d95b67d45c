/*
 * Defines the logging category that filter rules address as quelbo.language_server.
 */
#include "QuelboLanguageServerLogging.h"

Q_LOGGING_CATEGORY(quelboLanguageServerLog, "quelbo.language_server")
