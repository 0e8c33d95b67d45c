/*
 * Defines the session's logging category, whose name logging filter rules match.
 */
#include "QuelboWorkspaceSessionLogging.h"

Q_LOGGING_CATEGORY(quelboWorkspaceSessionLog, "quelbo.workspace_session")
