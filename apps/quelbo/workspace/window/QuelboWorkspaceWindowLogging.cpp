/*
 * Defines the Qt logging category that filter rules address as quelbo.workspace_window.
 */
#include "QuelboWorkspaceWindowLogging.h"

Q_LOGGING_CATEGORY(quelboWorkspaceWindowLog, "quelbo.workspace_window")
