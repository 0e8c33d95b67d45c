/*
 * Defines the logging category quelbo.editor_native, reached in code through
 * quelboEditorNativeLog.
 */
#include "QuelboEditorNativeLogging.h"

Q_LOGGING_CATEGORY(quelboEditorNativeLog, "quelbo.editor_native")
