#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceModelParts.h"
#include "QuelboProjectNeedCheck.h"

#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/workspace/model/QuelboConfiguredExecution.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QuelboWorkspaceModel;

// The project's tools from the window: project tasks, pytest runs, coverage
// and the profiler. Each keeps one running flag in the tool results; the
// tool executor chooses between Quelbo Helper and the toolchain among the
// application's resources. Main thread only.
class QuelboToolRunController : public QObject {
    Q_OBJECT
public:
    // What the tools are lent by the run side.
    struct Hooks {
        // The active run configuration's execution; none without a Python script.
        std::function<std::optional<QuelboConfiguredExecution>()> configuredExecution;
        // What an action still needs before it may start; none: it may start.
        std::function<std::optional<QuelboProjectNeed>(const QuelboProjectNeedAction &)> projectNeed;
        // Reads the package environment again; resolves once it is published.
        std::function<QFuture<void>()> refreshPackageEnvironment;
    };

    QuelboToolRunController(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, Hooks hooks, QObject *parent = nullptr);

    void runProjectTask(QuelboProjectTask task);
    // pytest over the whole project.
    void runAllTests();
    // One test by its pytest node ID, replaced in place among the results.
    void runTest(const QString &nodeID);
    bool hasFailedTests() const;
    void rerunFailedTests();
    void runCoverage();
    void stopCoverage();
    void runProfiler();
    void stopProfiler();
    void clearProfilerResults();

private:
    // pytest with these arguments; the results of a selection replace only
    // their own rows.
    void runTests(const QStringList &arguments, const std::optional<QSet<QString>> &selection = std::nullopt);
    void refuseTests(const QuelboProjectNeed &need);
    void startTests(const QStringList &arguments, const std::optional<QSet<QString>> &selection);
    // Asks the Helper to stop the coverage or profiler run sent with this
    // request ID, leaving any other run (a test run, a program) alone.
    void stopHelperRun(QuelboToolResultsModel::StoppableTool tool, const QString &requestID, const QString &stopping,
                       const QString &failed);
    std::optional<QString> customInterpreterPath() const;

    QuelboWorkspaceModel &model_;
    // The window's sub-models it drives, handed on by the window's composition.
    QuelboWorkspaceModelParts parts_;
    Hooks hooks_;
    // The request IDs of the latest coverage and profiler runs, which their
    // Stop buttons stop.
    QString coverageRequestID_;
    QString profilerRequestID_;
};
