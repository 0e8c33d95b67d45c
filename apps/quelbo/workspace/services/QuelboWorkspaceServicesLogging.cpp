/*
 * Defines the logging category that filter rules address as "quelbo.workspace_services".
 */
#include "QuelboWorkspaceServicesLogging.h"

Q_LOGGING_CATEGORY(quelboWorkspaceServicesLog, "quelbo.workspace_services")
