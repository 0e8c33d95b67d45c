/*
 * Keeps one State for the tests, coverage, profiler, diagnostics, file checks and project task,
 * and announces its changes through a single changed() signal. A run goes from a start method,
 * which sets the running flag and resets the exit code, to a finish or fail method, which drops
 * the flag. The refuse methods replace just the message. Each method writes its fields before it
 * emits, since a directly connected listener reads state() during the emit. The signal carries no
 * detail, so a listener has to read again what it shows.
 */
#include "QuelboToolResultsModel.h"
#include "QuelboWorkspaceOrder.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <algorithm>

void QuelboToolResultsModel::setTestsRunning(bool running)
{
    state_.testsRunning = running;
    Q_EMIT changed();
}

void QuelboToolResultsModel::startTests(bool selectedOnly)
{
    state_.testsRunning = true;
    state_.lastTestRunResults.clear();
    // After a selected run starts, the list still shows the earlier rows until finishTests()
    // replaces them; a full run empties it at once.
    if (selectedOnly) {
        state_.testOutput = QStringLiteral("Running selected tests\u2026");
    } else {
        state_.testResults.clear();
        state_.testOutput = QStringLiteral("Discovering tests\u2026");
    }
    state_.testExitCode.reset();
    Q_EMIT changed();
}

void QuelboToolResultsModel::refuseTests(const QString &message)
{
    state_.testOutput = message;
    Q_EMIT changed();
}

// Rows and exit code are left as startTests() set them, so a failed full run shows its message
// over an empty list.
void QuelboToolResultsModel::failTests(const QString &message)
{
    state_.testOutput = message;
    state_.testsRunning = false;
    Q_EMIT changed();
}

void QuelboToolResultsModel::finishTests(qint64 exitCode, const QString &output, const QList<QuelboTestCaseResult> &parsed,
                                         const std::optional<QSet<QString>> &selection)
{
    state_.testExitCode = exitCode;
    state_.testOutput = output;
    // The list shows the run that just ended, as its counts do: after a run
    // of the failed tests, rows of earlier passes would count twice.
    if (!selection) {
        state_.lastTestRunResults = parsed;
    } else {
        // pytest may report more than was asked (a parametrised id matching).
        state_.lastTestRunResults.clear();
        // With a selection of {a, b} and a report of a, b and c, the row for c is dropped and both
        // result lists hold a and b, in the report's order.
        for (const auto &case_ : parsed)
            if (selection->contains(case_.id))
                state_.lastTestRunResults.append(case_);
    }
    state_.testResults = state_.lastTestRunResults;
    state_.testsRunning = false;
    Q_EMIT changed();
}

void QuelboToolResultsModel::refuseCoverage(const QString &message)
{
    state_.coverageOutput = message;
    Q_EMIT changed();
}

void QuelboToolResultsModel::startCoverage()
{
    state_.coverageRunning = true;
    // Line data and its editor revision go together: the data means nothing without the text it
    // was measured against, so every path that clears one clears the other.
    state_.coverageEntries.clear();
    state_.coverageLineData.clear();
    state_.coverageEditorRevision.reset();
    state_.coverageOutput = QStringLiteral("Running coverage\u2026");
    state_.coverageExitCode.reset();
    Q_EMIT changed();
}

// The entries and the exit code are not touched here; startCoverage() emptied them when the run
// began.
void QuelboToolResultsModel::failCoverage(const QString &message)
{
    state_.coverageRunning = false;
    state_.coverageOutput = message;
    state_.coverageLineData.clear();
    state_.coverageEditorRevision.reset();
    Q_EMIT changed();
}

// A stop may come after parts of a report are known, so everything but the display setting is put
// back to empty and no exit code is left.
void QuelboToolResultsModel::coverageStopped()
{
    state_.coverageRunning = false;
    state_.coverageExitCode.reset();
    state_.coverageOutput = QStringLiteral("Coverage stopped.");
    state_.coverageEntries.clear();
    state_.coverageLineData.clear();
    state_.coverageEditorRevision.reset();
    Q_EMIT changed();
}

void QuelboToolResultsModel::finishCoverage(qint64 exitCode, const QList<QuelboCoverageEntry> &entries,
                                            const QHash<QString, QuelboCoverageLineData> &lineData, qint64 editorRevision,
                                            const QString &output)
{
    state_.coverageRunning = false;
    state_.coverageExitCode = exitCode;
    state_.coverageEntries = entries;
    state_.coverageEditorRevision = editorRevision;
    state_.coverageLineData = lineData;
    state_.coverageOutput = output;
    Q_EMIT changed();
}

void QuelboToolResultsModel::setShowCoverageInEditor(bool show)
{
    state_.showCoverageInEditor = show;
    Q_EMIT changed();
}

void QuelboToolResultsModel::refuseProfiler(const QString &message)
{
    state_.profilerOutput = message;
    Q_EMIT changed();
}

void QuelboToolResultsModel::startProfiler(const QString &status)
{
    state_.profilerRunning = true;
    state_.profilerEntries.clear();
    state_.profilerOutput = status;
    state_.profilerExitCode.reset();
    state_.profilerDuration.reset();
    state_.profilerTotalCalls = 0;
    state_.profilerPrimitiveCalls = 0;
    Q_EMIT changed();
}

void QuelboToolResultsModel::failProfiler(const QString &message)
{
    state_.profilerOutput = message;
    state_.profilerRunning = false;
    Q_EMIT changed();
}

void QuelboToolResultsModel::finishProfiler(const QuelboProfilerRunResult &result)
{
    state_.profilerEntries = result.entries;
    // Sorted in the state's own copy, since the result is const, and before changed(), so no
    // listener sees the unsorted order.
    QuelboWorkspaceOrder::sortProfilerEntries(state_.profilerEntries);
    state_.profilerOutput = result.output;
    state_.profilerExitCode = result.exitCode;
    state_.profilerDuration = result.duration;
    state_.profilerTotalCalls = result.totalCalls;
    state_.profilerPrimitiveCalls = result.primitiveCalls;
    state_.profilerRunning = false;
    Q_EMIT changed();
}

// The running flag is left alone: this empties what is shown and ends no run.
void QuelboToolResultsModel::clearProfiler()
{
    state_.profilerEntries.clear();
    state_.profilerOutput.clear();
    state_.profilerExitCode.reset();
    state_.profilerDuration.reset();
    state_.profilerTotalCalls = 0;
    state_.profilerPrimitiveCalls = 0;
    Q_EMIT changed();
}

// Whatever is not coverage counts as the profiler, here and in setOutput(); a third tool in the
// enum would need its own case in both.
bool QuelboToolResultsModel::isRunning(StoppableTool tool) const
{
    return tool == StoppableTool::coverage ? state_.coverageRunning : state_.profilerRunning;
}

void QuelboToolResultsModel::setOutput(StoppableTool tool, const QString &text)
{
    (tool == StoppableTool::coverage ? state_.coverageOutput : state_.profilerOutput) = text;
    Q_EMIT changed();
}

void QuelboToolResultsModel::setDiagnostics(const QList<QuelboProjectDiagnostic> &diagnostics)
{
    state_.diagnostics = diagnostics;
    Q_EMIT changed();
}

void QuelboToolResultsModel::setAnalysisError(const std::optional<QString> &message)
{
    state_.analysisError = message;
    Q_EMIT changed();
}

void QuelboToolResultsModel::beginFileCheck(const QString &path)
{
    // A path is listed once. A second begin for it keeps the first start time, and one
    // endFileCheck() then ends both.
    for (const auto &check : std::as_const(state_.fileChecks))
        if (check.first == path)
            return;
    state_.fileChecks.append({path, std::chrono::steady_clock::now()});
    Q_EMIT changed();
}

void QuelboToolResultsModel::endFileCheck(const QString &path)
{
    // The signal is tied to a removal, so ending a check that was not listed redraws nothing.
    if (state_.fileChecks.removeIf([&path](const auto &check) { return check.first == path; }) > 0)
        Q_EMIT changed();
}

bool QuelboToolResultsModel::isChecking(const QUrl &file) const
{
    // The paths given to beginFileCheck() and endFileCheck() are stored and compared as they come,
    // so callers must pass them in this same standardized form to be found here.
    const QString path = QuelboTextUtil::standardizedPath(file);
    return std::ranges::any_of(state_.fileChecks, [&path](const auto &check) { return check.first == path; });
}

// One task at a time: a caller that gets true holds the slot and must call finishProjectTask(), or
// each later request is refused. A refusal changes nothing and emits nothing.
bool QuelboToolResultsModel::beginProjectTask(QuelboProjectTask task)
{
    if (state_.runningProjectTask)
        return false;
    state_.runningProjectTask = task;
    Q_EMIT changed();
    return true;
}

void QuelboToolResultsModel::finishProjectTask()
{
    state_.runningProjectTask.reset();
    Q_EMIT changed();
}
