/*
 * Carries the window's execution calls over to the execution controller of one model. Most methods
 * are plain forwards through run(), which asks attach for the controller at each call instead of
 * keeping a pointer. Two do more: restartTerminalSession chooses between a debug start and a
 * terminal session, and debuggerState translates the debug session's state into the interface's
 * enum. The object keeps nothing but the model reference, so what it reports is read afresh from
 * the controller or the model.
 */
#include "QuelboWorkspaceRunExecution.h"

#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboExecutionController.h"

QuelboWorkspaceRunExecution &QuelboWorkspaceRunExecution::of(QuelboWorkspaceModel &model)
{
    // Only direct children are searched, so an adapter deeper in the object tree is not taken for
    // this model's own. Finding the existing one is what keeps repeated calls on the same object.
    if (auto *existing = model.findChild<QuelboWorkspaceRunExecution *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The bare new does not need a matching delete: the constructor hands the model to QObject as
    // the parent, which deletes its children.
    return *new QuelboWorkspaceRunExecution(model);
}

QuelboWorkspaceRunExecution::QuelboWorkspaceRunExecution(QuelboWorkspaceModel &model)
    : QObject(&model)
    , model_(model)
{
    // The returned controller is not kept here; run() asks for it again when a call needs it.
    QuelboExecutionController::attach(model);
}

// A const method can hand out a mutable controller because model_ is a reference, and constness of
// this object does not reach what it refers to.
QuelboExecutionController &QuelboWorkspaceRunExecution::run() const { return QuelboExecutionController::attach(model_); }

bool QuelboWorkspaceRunExecution::hasActiveExecution() const { return run().hasActiveExecution(); }
void QuelboWorkspaceRunExecution::runActiveConfiguration() { run().runActiveConfiguration(); }
void QuelboWorkspaceRunExecution::runActiveConfigurationInConsole() { run().runActiveConfigurationInConsole(); }
void QuelboWorkspaceRunExecution::stopExecution() { run().stopExecution(); }
void QuelboWorkspaceRunExecution::stopRun() { run().stopRun(); }
void QuelboWorkspaceRunExecution::clearOutput() { run().clearOutput(); }
void QuelboWorkspaceRunExecution::runTests(const QStringList &extraArguments) { run().runTests(extraArguments); }
void QuelboWorkspaceRunExecution::runCoverage() { run().runCoverage(); }
void QuelboWorkspaceRunExecution::stopCoverage() { run().stopCoverage(); }
void QuelboWorkspaceRunExecution::runProfiler() { run().runProfiler(); }
void QuelboWorkspaceRunExecution::stopProfiler() { run().stopProfiler(); }
void QuelboWorkspaceRunExecution::clearProfilerResults() { run().clearProfilerResults(); }
void QuelboWorkspaceRunExecution::restartTerminalSession(QuelboResultsSurface surface)
{
    // On the debug surface a new session is a new Debug.
    if (surface == QuelboResultsSurface::debug)
        run().startDebugging();
    else
        run().startTerminalSession(surface, true, std::nullopt, std::nullopt);
}
void QuelboWorkspaceRunExecution::startDebugging() { run().startDebugging(); }
void QuelboWorkspaceRunExecution::sendDebuggerCommand(const QString &command) { run().sendDebuggerCommand(command); }
bool QuelboWorkspaceRunExecution::isDebuggerPaused() const { return run().isDebuggerPaused(); }
bool QuelboWorkspaceRunExecution::isPausedInSelectedFile() const { return run().isPausedInSelectedFile(); }
void QuelboWorkspaceRunExecution::runToCursor() { run().runToCursor(); }
QFuture<QuelboDebugEvaluation> QuelboWorkspaceRunExecution::evaluateExpression(const QString &expression)
{
    return run().evaluateExpression(expression);
}
QuelboWorkspaceExecution::DebuggerState QuelboWorkspaceRunExecution::debuggerState() const
{
    using Kind = QuelboDebugSessionModel::State::Kind;
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a kind is added to the session's state.
    switch (model_.debugger().state().kind) {
    case Kind::idle: return DebuggerState::idle;
    case Kind::starting: return DebuggerState::starting;
    case Kind::running: return DebuggerState::running;
    case Kind::paused: return DebuggerState::paused;
    case Kind::finished: return DebuggerState::finished;
    case Kind::failed: return DebuggerState::failed;
    }
    // Reached only by a kind outside the cases above, which then reads as idle.
    return DebuggerState::idle;
}
void QuelboWorkspaceRunExecution::interruptTerminal(QuelboResultsSurface surface) { run().interruptTerminal(surface); }
void QuelboWorkspaceRunExecution::refreshConsoleVariables() { run().refreshConsoleVariables(); }
bool QuelboWorkspaceRunExecution::isPythonConsoleRunning() const { return run().isPythonConsoleRunning(); }
void QuelboWorkspaceRunExecution::stopPythonConsole() { run().stopPythonConsole(); }
void QuelboWorkspaceRunExecution::runProjectTask(QuelboProjectTask task) { run().runProjectTask(task); }
void QuelboWorkspaceRunExecution::refreshPackages() { run().refreshPackages(); }
