/*
 * Defines a logging category, so Qt's logging rules can filter its messages by name.
 */
#include "QuelboEditorLanguageLogging.h"

Q_LOGGING_CATEGORY(quelboEditorLanguageLog, "quelbo.editor_language")
