#include "QuelboWorkspaceDockLogging.h"

Q_LOGGING_CATEGORY(quelboWorkspaceDockLog, "quelbo.workspace_dock")
