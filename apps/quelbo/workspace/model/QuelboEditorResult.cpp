/*
 * Pairs the bridge's refusal code with its fixed text, so callers can compare the code and show
 * the description.
 */
#include "QuelboEditorResult.h"

QuelboEditorError QuelboEditorError::editorUnavailable()
{
    return {BridgeError::editorUnavailable, errorDescription(BridgeError::editorUnavailable)};
}

QString QuelboEditorError::errorDescription(BridgeError error)
{
    switch (error) {
    case BridgeError::editorUnavailable:
        return QStringLiteral("The active editor is not ready. No file was saved.");
    }
    return {};
}
