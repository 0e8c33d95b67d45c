/*
 * Defines the logging category through which this module's messages are filtered.
 */
#include "QuelboEditorCommonLogging.h"

Q_LOGGING_CATEGORY(quelboEditorCommonLog, "quelbo.editor_common")
