/*
 * Defines the logging category through which the workspace model's messages can be filtered.
 */
#include "QuelboWorkspaceModelLogging.h"

Q_LOGGING_CATEGORY(quelboWorkspaceModelLog, "quelbo.workspace_model")
