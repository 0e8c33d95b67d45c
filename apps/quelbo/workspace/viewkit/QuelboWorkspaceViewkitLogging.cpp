/*
 * Defines the logging category quelboWorkspaceViewkitLog, named quelbo.workspace_viewkit.
 */
#include "QuelboWorkspaceViewkitLogging.h"

Q_LOGGING_CATEGORY(quelboWorkspaceViewkitLog, "quelbo.workspace_viewkit")
