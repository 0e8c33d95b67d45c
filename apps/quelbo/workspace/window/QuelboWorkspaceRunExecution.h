/*
 * Declares the execution interface's implementation for a single model, as a QObject so that it
 * can live in the model's object tree and be found there again. Callers get it from of() and then
 * use it through the interface, except for the two cursor and file related calls that only this
 * class has.
 */
#pragma once

#include "QuelboWorkspaceExecution.h"

#include <QObject>
#include <QPointer>

class QuelboExecutionController;
class QuelboWorkspaceModel;

// The window's controls over the run orchestration of a model: running,
// debugging, the consoles, tests, coverage and the profiler.
class QuelboWorkspaceRunExecution : public QObject, public QuelboWorkspaceExecution {
    Q_OBJECT
public:
    // The one for a model, made on first use and kept as the model's child.
    static QuelboWorkspaceRunExecution &of(QuelboWorkspaceModel &model);

    bool hasActiveExecution() const override;
    void runActiveConfiguration() override;
    void runActiveConfigurationInConsole() override;
    void stopExecution() override;
    void stopRun() override;
    void clearOutput() override;
    // A constant here: this implementation never reports the debugger as absent, whatever state
    // the model is in.
    bool canDebug() const override { return true; }
    void startDebugging() override;
    void sendDebuggerCommand(const QString &command) override;
    bool isDebuggerPaused() const override;
    DebuggerState debuggerState() const override;
    // This and runToCursor are not in the interface, so a caller needs the concrete class to reach
    // them.
    bool isPausedInSelectedFile() const;
    void runToCursor();
    QFuture<QuelboDebugEvaluation> evaluateExpression(const QString &expression) override;
    void runTests(const QStringList &extraArguments) override;
    void runCoverage() override;
    void stopCoverage() override;
    void runProfiler() override;
    void stopProfiler() override;
    void clearProfilerResults() override;
    void restartTerminalSession(QuelboResultsSurface surface) override;
    void interruptTerminal(QuelboResultsSurface surface) override;
    void refreshConsoleVariables() override;
    bool isPythonConsoleRunning() const override;
    void stopPythonConsole() override;
    void runProjectTask(QuelboProjectTask task) override;
    void refreshPackages() override;

private:
    // Private, so that of() stays the one way to make an instance and a model does not end up with
    // two.
    explicit QuelboWorkspaceRunExecution(QuelboWorkspaceModel &model);
    QuelboExecutionController &run() const;

    // The model is also the parent and deletes this object from its QObject base destructor. The
    // reference therefore holds for ordinary calls, but a destructor added here must not use it,
    // as the model's derived part is gone by then.
    QuelboWorkspaceModel &model_;
};
