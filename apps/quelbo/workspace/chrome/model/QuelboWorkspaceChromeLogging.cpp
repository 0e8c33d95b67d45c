/*
 * Defines the category object behind the header's declaration, once for the program.
 */
#include "QuelboWorkspaceChromeLogging.h"

Q_LOGGING_CATEGORY(quelboWorkspaceChromeLog, "quelbo.workspace_chrome")
