/*
 * Two partial resets of a surface's state that touch separate fields: one its running tasks, the
 * other its console session.
 */
#include "QuelboTerminalModeState.h"

void QuelboTerminalModeState::cancelTasks()
{
    for (std::optional<QFuture<void>> *task : {&startTask, &readTask, &writeTask, &resizeTask}) {
        if (*task) {
            (*task)->cancel();
            // Cancel comes first: dropping a QFuture does not cancel its work, and no handle would
            // remain here.
            task->reset();
        }
    }
}

void QuelboTerminalModeState::resetConsoleSession()
{
    parserTail.clear();
    suppressesCommandEcho = false;
    quietCommandPending = false;
    swallowsPrompt = false;
    editFailure.reset();
    shellReady = false;
    lineEditorReady = false;
    bootstrapReady = false;
    variables.clear();
    loadedFileURL.reset();
    pendingFileURL.reset();
    executionRunning = false;
}
