/*
 * Defines the logging category that filter rules address as quelbo.workspace_run.
 */
#include "QuelboWorkspaceRunLogging.h"

Q_LOGGING_CATEGORY(quelboWorkspaceRunLog, "quelbo.workspace_run")
