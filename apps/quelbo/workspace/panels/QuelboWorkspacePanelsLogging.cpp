/*
 * Defines the logging category that filter rules address by name.
 */
#include "QuelboWorkspacePanelsLogging.h"

Q_LOGGING_CATEGORY(quelboWorkspacePanelsLog, "quelbo.workspace_panels")
