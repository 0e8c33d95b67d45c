#pragma once

#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/workspace/chrome/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/run/QuelboDebugEvaluation.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

// The execution side of a window's model as the window's controls drive it:
// running, debugging and stopping, the consoles, tests, coverage and the
// profiler. The run orchestration provides it; every call returns at once
// and the results arrive in the model. Main thread only.
class QuelboWorkspaceExecution {
public:
    enum class DebuggerState { idle, starting, running, paused, finished, failed };

    virtual ~QuelboWorkspaceExecution() = default;

    virtual bool hasActiveExecution() const = 0;
    virtual void runActiveConfiguration() = 0;
    virtual void runActiveConfigurationInConsole() = 0;
    virtual void stopExecution() = 0;
    virtual void stopRun() = 0;
    virtual void clearOutput() = 0;

    // Whether a debugger is there to start; without one the debug controls are off.
    virtual bool canDebug() const = 0;
    virtual void startDebugging() = 0;
    virtual void sendDebuggerCommand(const QString &command) = 0;
    virtual bool isDebuggerPaused() const = 0;
    virtual DebuggerState debuggerState() const = 0;
    // Evaluates in the paused program's selected frame (the visual debugger)
    // or types "p " and the expression into pdb.
    virtual QFuture<QuelboDebugEvaluation> evaluateExpression(const QString &expression) = 0;

    virtual void runTests(const QStringList &extraArguments) = 0;
    virtual void runCoverage() = 0;
    virtual void stopCoverage() = 0;
    virtual void runProfiler() = 0;
    virtual void stopProfiler() = 0;
    virtual void clearProfilerResults() = 0;

    // Starts the surface's Helper terminal session, replacing a running one.
    virtual void restartTerminalSession(QuelboResultsSurface surface) = 0;
    virtual void interruptTerminal(QuelboResultsSurface surface) = 0;
    virtual void refreshConsoleVariables() = 0;
    virtual bool isPythonConsoleRunning() const = 0;
    virtual void stopPythonConsole() = 0;

    virtual void runProjectTask(QuelboProjectTask task) = 0;
    virtual void refreshPackages() = 0;
};
