/*
 * Defines the logging category that the web editor's messages go under.
 */
#include "QuelboEditorWebLogging.h"

Q_LOGGING_CATEGORY(quelboEditorWebLog, "quelbo.editor_web")
