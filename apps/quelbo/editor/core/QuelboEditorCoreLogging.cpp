/*
 * Defines the Qt logging category that is filtered as quelbo.editor_core.
 */
#include "QuelboEditorCoreLogging.h"

Q_LOGGING_CATEGORY(quelboEditorCoreLog, "quelbo.editor_core")
