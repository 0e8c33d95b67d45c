#include "QuelboWorkspaceRunExecution.h"

#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboNativeWorkspaceExecution.h"

QuelboWorkspaceRunExecution &QuelboWorkspaceRunExecution::of(QuelboNativeWorkspaceModel &model)
{
    if (auto *existing = model.findChild<QuelboWorkspaceRunExecution *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new QuelboWorkspaceRunExecution(model);
}

QuelboWorkspaceRunExecution::QuelboWorkspaceRunExecution(QuelboNativeWorkspaceModel &model)
    : QObject(&model)
    , model_(model)
{
    QuelboNativeWorkspaceExecution::attach(model);
}

QuelboNativeWorkspaceExecution &QuelboWorkspaceRunExecution::run() const { return QuelboNativeWorkspaceExecution::attach(model_); }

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
    run().startTerminalSession(surface, true, std::nullopt, std::nullopt);
}
void QuelboWorkspaceRunExecution::interruptTerminal(QuelboResultsSurface surface) { run().interruptTerminal(surface); }
void QuelboWorkspaceRunExecution::refreshConsoleVariables() { run().refreshConsoleVariables(); }
bool QuelboWorkspaceRunExecution::isPythonConsoleRunning() const { return run().isPythonConsoleRunning(); }
void QuelboWorkspaceRunExecution::stopPythonConsole() { run().stopPythonConsole(); }
void QuelboWorkspaceRunExecution::runProjectTask(QuelboProjectTask task) { run().runProjectTask(task); }
void QuelboWorkspaceRunExecution::refreshPackages() { run().refreshPackages(); }
