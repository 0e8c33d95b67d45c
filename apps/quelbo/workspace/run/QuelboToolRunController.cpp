/*
 * Runs the project's tools and writes their outcome into the window's sub-models. A run is dropped
 * if its tool is already running, refused if `hooks_.projectNeed` names something missing, and
 * otherwise marked as started and handed to `QuelboProjectToolExecutor`. The result arrives later
 * in a continuation, which works through a `QPointer` because the controller may be gone by then.
 * Task and test runs also replace `lastTaskResult` in the project store and save it, which
 * coverage and profiler runs do not. Stopping only sends a request to the Helper; the run still
 * ends through its own continuation.
 */
#include "QuelboToolRunController.h"

#include "QuelboCoverageReport.h"
#include "QuelboPytestOutput.h"
#include "QuelboRunTiming.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "apps/quelbo/workspace/model/QuelboSavedFileAnalysis.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "libs/utilities/QuelboFuture.h"

namespace {

// An empty stream adds no separator, so "a" and nothing give "a", and two empty streams give an
// empty string, which `runProjectTask` tests for. A newline goes between two non-empty streams
// even when the first already ends in one: "a\n" and "b" give "a\n\nb".
QString joinedOutput(const QString &standardOutput, const QString &standardError)
{
    QStringList parts;
    for (const QString &part : {standardOutput, standardError}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u'\n');
}

// The record a finished task or test run leaves as the project's last result.
QuelboProjectTaskRecord taskRecord(QuelboProjectTask task, const QuelboProjectToolExecutor::ProjectTaskResult &result,
                                   const QStringList &arguments, const QStringList &commandArguments, double duration,
                                   QuelboProjectStore &store)
{
    QuelboProjectTaskRecord record;
    record.task = task;
    record.ok = result.ok;
    record.exitCode = int(result.exitCode);
    // Stamped when the record is built in the continuation, not read from the process itself.
    record.finishedAt = QDateTime::currentDateTime();
    record.pythonExecutable = result.pythonExecutable;
    record.virtualEnvironment = result.virtualEnvironment;
    // `arguments` holds only what was passed to the tool, while the command line shows the whole
    // call. For a test run the first starts with `-vv` and the second with `python -m pytest -vv`.
    // The word `python` is fixed text; the interpreter really used is in `pythonExecutable`.
    record.arguments = arguments;
    record.commandLine = QStringLiteral("python ") + shellJoinedArguments(commandArguments);
    record.duration = duration;
    // Only previews are stored with the project. The full output goes to the models that show it.
    record.stdoutPreview = trimmedTaskOutputPreview(result.stdoutText);
    record.stderrPreview = trimmedTaskOutputPreview(result.stderrText);
    // Other tasks leave the diagnostics unset, which `runProjectTask` later reads as an empty
    // list.
    if (task == QuelboProjectTask::analyze)
        record.diagnostics = store.pyrightDiagnostics(task, result.stdoutText, result.stderrText);
    record.stopped = result.wasStopped;
    return record;
}

QString toolErrorMessage(const QuelboProjectToolError &error)
{
    return quelboProjectToolErrorMessage(error);
}

// The arguments every pytest run of the window starts with.
const QStringList testArguments = {QStringLiteral("-vv"), QStringLiteral("--tb=short"), QStringLiteral("--durations=10")};

} // namespace

// `model` is kept by reference and so must outlive the controller.
QuelboToolRunController::QuelboToolRunController(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, Hooks hooks, QObject *parent)
    : QObject(parent), model_(model), parts_(parts), hooks_(std::move(hooks))
{
}

std::optional<QString> QuelboToolRunController::customInterpreterPath() const
{
    // Asked again for every launch rather than cached, so a changed interpreter setting applies
    // from the next run.
    return parts_.project.projectStore().validatedCustomInterpreterPath();
}

// ---- Project tasks ----------------------------------------------------------------------

void QuelboToolRunController::runProjectTask(QuelboProjectTask task)
{
    auto &results = parts_.toolResults;
    // Returns before anything is touched, so a second request cannot wipe the transcript of the
    // task still running.
    if (results.state().runningProjectTask)
        return;
    const bool analyze = task == QuelboProjectTask::analyze;
    parts_.layoutModel.showResultsSurface(analyze ? QuelboResultsSurface::problems : QuelboResultsSurface::run);
    // The segments and duration of the previous run are cleared before the need check, so a
    // refusal is not shown with the old run's time beside it.
    parts_.runModel.setSegments({});
    parts_.runModel.setDuration(std::nullopt);
    // The refusal always goes to the run output. An analysis shows the problems surface instead,
    // so its message is set there as well.
    if (const auto need = hooks_.projectNeed(QuelboProjectNeedAction::projectTask(task))) {
        if (analyze)
            results.setAnalysisError(need->message());
        parts_.runModel.replaceOutput(need->message());
        return;
    }
    const QString title = quelboProjectTaskTitle(task);
    if (analyze)
        results.setAnalysisError(std::nullopt);
    parts_.runModel.replaceOutput(QStringLiteral("Running ") + title + QStringLiteral("\u2026\n"));
    // Taken before the executor is called, so the duration covers the whole wait for the result
    // and not just the tool's own work.
    const qint64 startedAt = QuelboRunTiming::now();
    // Read once and captured, so the launched command and the stored record agree even if the
    // settings change during the run.
    const QStringList extra = parts_.project.projectStore().projectTaskArguments(task);
    // From here on each outcome has to reach `finish()`, or the check at the top would keep
    // turning new tasks away.
    results.beginProjectTask(task);

    const QPointer<QuelboToolRunController> self(this);
    // Uses `self` without testing it, so it may be called only after the continuation has made its
    // own null check.
    const auto finish = [self, startedAt] {
        self->parts_.toolResults.finishProjectTask();
        self->parts_.runModel.setDuration(QuelboRunTiming::secondsSince(startedAt));
    };
    QuelboFuture::then(
        QuelboProjectToolExecutor::runProjectTask(parts_.project.helperClient(), task, model_.projectURL().toLocalFile(), extra, true,
                                                  customInterpreterPath()),
        this, [self, task, extra, startedAt, title, analyze, finish](
                        const QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::ProjectTaskResult> &result) {
            if (!self)
                return;
            auto &results = self->parts_.toolResults;
            // This branch means there is no task result at all, so nothing is recorded and the
            // previous `lastTaskResult` stays. A tool that ran and failed comes through the path
            // below with `ok` false.
            if (!result) {
                const QString message = toolErrorMessage(result.error());
                self->parts_.runModel.appendOutput(message + u'\n');
                if (analyze)
                    results.setAnalysisError(message);
                finish();
                return;
            }
            auto &store = self->parts_.project.projectStore();
            // Has to come before `setDiagnostics`, which reads the diagnostics back out of this
            // record.
            store.project.lastTaskResult = taskRecord(task, *result, extra, quelboProjectTaskArguments(task, extra),
                                                      QuelboRunTiming::secondsSince(startedAt), store);
            store.save();
            // For a task other than analysis the record has no diagnostics, so this passes an
            // empty list.
            results.setDiagnostics(store.project.lastTaskResult->diagnostics.value_or(QList<QuelboProjectDiagnostic>()));
            const QString output = joinedOutput(result->stdoutText, result->stderrText);
            // The segments keep the two streams apart while the text joins them. Without any
            // output the title is used, so the transcript does not end up blank.
            self->parts_.runModel.showFinishedTranscript(
                QuelboRunSegmentList(result->stdoutText, result->stderrText),
                output.isEmpty() ? title + QStringLiteral(" completed without output.\n") : output);
            // A failing result alone is not an analysis error, since a type checker also fails
            // when it finds problems. With `ok` false and three diagnostics the list speaks for
            // itself; with `ok` false and none, the output is turned into a message.
            if (analyze && !result->ok && results.state().diagnostics.isEmpty())
                results.setAnalysisError(QuelboSavedFileAnalysis::analysisFailureMessage(result->stdoutText, result->stderrText));
            (void)self->hooks_.refreshPackageEnvironment();
            // A task can change packages and files, so both views are refreshed. Neither is waited
            // for: the package future is discarded and `finish()` follows at once.
            self->parts_.gitModel.refreshStatus();
            finish();
        });
}


// ---- Tests ----------------------------------------------------------------------------------

void QuelboToolRunController::runAllTests()
{
    runTests(testArguments);
}

void QuelboToolRunController::runTest(const QString &nodeID)
{
    // The node ID is used twice: as the last pytest argument it picks the test, and as the
    // selection it limits which result rows are replaced.
    runTests(testArguments + QStringList{nodeID}, QSet<QString>{nodeID});
}

bool QuelboToolRunController::hasFailedTests() const
{
    for (const auto &result : model_.results().testResults) {
        // Keep this condition equal to the one in `rerunFailedTests`. If they differed, this could
        // answer true while a rerun found nothing to do.
        if (result.status == u"FAILED" || result.status == u"ERROR")
            return true;
    }
    return false;
}

void QuelboToolRunController::rerunFailedTests()
{
    // A set, because one node ID may be listed both as FAILED and as ERROR, for instance when a
    // test and its teardown both fail.
    QSet<QString> failed;
    for (const auto &result : model_.results().testResults) {
        if (result.status == u"FAILED" || result.status == u"ERROR")
            failed.insert(result.id);
    }
    // With no known failures, pytest's `--last-failed` runs the whole suite by default, so an
    // empty set must stop here.
    if (failed.isEmpty())
        return;
    // pytest picks the tests from its own cache of failures. The collected IDs are not passed to
    // it; they only say which rows the run replaces.
    runTests(QStringList{QStringLiteral("--last-failed")} + testArguments, failed);
}

void QuelboToolRunController::runTests(const QStringList &arguments, const std::optional<QSet<QString>> &selection)
{
    if (model_.results().testsRunning)
        return;
    const auto need = hooks_.projectNeed(QuelboProjectNeedAction::tests());
    if (!need) {
        startTests(arguments, selection);
        return;
    }
    // A need for the Helper is refused at once. Only the other needs are given a second chance
    // through the package refresh below.
    if (std::holds_alternative<QuelboProjectNeed::Helper>(need->value)) {
        refuseTests(*need);
        return;
    }
    // pytest, the dependencies or the .venv may have been installed since the
    // last package refresh (pip run by itself, or in the Terminal), so the environment is read
    // again before the run is refused. Meanwhile the run shows as started.
    parts_.layoutModel.showResultsSurface(QuelboResultsSurface::tests);
    // Set before the refresh so that another test request made while it is pending returns at the
    // check above.
    parts_.toolResults.setTestsRunning(true);
    const QPointer<QuelboToolRunController> self(this);
    QuelboFuture::whenFinished(hooks_.refreshPackageEnvironment(), this, [self, arguments, selection](const QFuture<void> &) {
        if (!self)
            return;
        // Cleared before the outcome is known, because a refusal must not leave the flag set and
        // `startTests` marks the run as started by itself.
        self->parts_.toolResults.setTestsRunning(false);
        // The need is asked for a second time against the refreshed environment. There is no
        // further retry: a need that remains is final.
        if (const auto need = self->hooks_.projectNeed(QuelboProjectNeedAction::tests()))
            self->refuseTests(*need);
        else
            self->startTests(arguments, selection);
    });
}

void QuelboToolRunController::refuseTests(const QuelboProjectNeed &need)
{
    parts_.layoutModel.showResultsSurface(QuelboResultsSurface::tests);
    parts_.toolResults.refuseTests(need.message());
}

void QuelboToolRunController::startTests(const QStringList &arguments, const std::optional<QSet<QString>> &selection)
{
    parts_.layoutModel.showResultsSurface(QuelboResultsSurface::tests);
    // Tells the results model whether this is a partial run, whose rows are merged, or a full one.
    parts_.toolResults.startTests(selection.has_value());
    const qint64 startedAt = QuelboRunTiming::now();
    const QPointer<QuelboToolRunController> self(this);
    QuelboFuture::then(
        QuelboProjectToolExecutor::runProjectTask(parts_.project.helperClient(), QuelboProjectTask::test, model_.projectURL().toLocalFile(), arguments, true,
                                                  customInterpreterPath()),
        this, [self, arguments, selection, startedAt](
                        const QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::ProjectTaskResult> &result) {
            if (!self)
                return;
            auto &results = self->parts_.toolResults;
            if (!result) {
                // No record is written here, so the project keeps the result of its last completed
                // run.
                results.failTests(toolErrorMessage(result.error()));
                return;
            }
            auto &store = self->parts_.project.projectStore();
            // The executor receives the bare pytest arguments; `-m pytest` is added only for the
            // recorded command line.
            store.project.lastTaskResult =
                taskRecord(QuelboProjectTask::test, *result, arguments,
                           QStringList{QStringLiteral("-m"), QStringLiteral("pytest")} + arguments, QuelboRunTiming::secondsSince(startedAt), store);
            store.save();
            // The same joined text is shown and parsed, so the rows match the output the user
            // sees.
            const QString output = joinedOutput(result->stdoutText, result->stderrText);
            results.finishTests(result->exitCode, output, QuelboPytestOutput::parsePytestOutput(output), selection);
        });
}

// ---- Coverage --------------------------------------------------------------------------------

void QuelboToolRunController::runCoverage()
{
    if (model_.results().coverageRunning)
        return;
    if (const auto need = hooks_.projectNeed(QuelboProjectNeedAction::coverage())) {
        parts_.layoutModel.showResultsSurface(QuelboResultsSurface::coverage);
        parts_.toolResults.refuseCoverage(need->message());
        return;
    }
    parts_.layoutModel.showResultsSurface(QuelboResultsSurface::coverage);
    parts_.toolResults.startCoverage();

    // Captured before the run starts, because the reported line numbers belong to the text as it
    // was then. Reading the revision in the continuation would count edits made during the run as
    // covered.
    const qint64 revision = parts_.documentState.editorRevision();
    const auto selected = parts_.editorTabs.selectedFileURL();
    const std::optional<QString> currentFile = selected ? std::optional(selected->toLocalFile()) : std::nullopt;
    const QUrl project = model_.projectURL();
    // Each run gets a new ID, which is both sent with the run and kept for `stopCoverage`, so a
    // stop names exactly this run.
    coverageRequestID_ = QuelboHelperFamilySupport::newRequestID();
    const QPointer<QuelboToolRunController> self(this);
    QuelboFuture::then(
        QuelboProjectToolExecutor::runCoverage(parts_.project.helperClient(), project.toLocalFile(), currentFile, model_.projectTestFileCount() > 0,
                                               customInterpreterPath(), coverageRequestID_),
        this, [self, revision, project](
                        const QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::CoverageRunResult> &result) {
            if (!self)
                return;
            auto &results = self->parts_.toolResults;
            if (!result) {
                results.failCoverage(toolErrorMessage(result.error()));
                return;
            }
            // Checked before any parsing, so the partial output of a stopped run is not taken for
            // a report.
            if (result->wasStopped) {
                results.coverageStopped();
                return;
            }
            QString output = QuelboCoverageReport::cappedOutput(result->output);
            const auto entries = QuelboCoverageReport::parseCoverageReport(output, project);
            QHash<QString, QuelboCoverageLineData> lineData;
            // The JSON gives the detailed line data. Without it the data is rebuilt from the
            // parsed text report.
            if (auto lines = QuelboCoverageReport::coverageLineData(result->coverageJSON, project)) {
                lineData = *lines;
            } else {
                lineData = QuelboCoverageReport::coverageLineData(entries);
                // Appended only after the report has been parsed, and only when there are entries,
                // since otherwise the editor has no missing lines to explain.
                if (!entries.isEmpty())
                    output += QStringLiteral("\n\nDetailed coverage data was unavailable; the editor is showing missing lines only.");
            }
            results.finishCoverage(result->exitCode, entries, lineData, revision, output);
        });
}

void QuelboToolRunController::stopCoverage()
{
    stopHelperRun(QuelboToolResultsModel::StoppableTool::coverage, coverageRequestID_, QStringLiteral("Stopping coverage\u2026"),
                  QStringLiteral("Coverage could not be stopped."));
}

void QuelboToolRunController::stopHelperRun(QuelboToolResultsModel::StoppableTool tool, const QString &requestID,
                                            const QString &stopping, const QString &failed)
{
    // The run itself ends when the tool executor returns.
    if (!parts_.toolResults.isRunning(tool))
        return;
    // Shown at once, before the Helper has answered.
    parts_.toolResults.setOutput(tool, stopping);
    QuelboHelperClient *helper = &parts_.project.helperClient();
    const QPointer<QuelboToolRunController> self(this);
    QuelboFuture::then(helper->async([helper, requestID] { return helper->runs().stopRun(requestID); }), this, [self, tool, failed](bool stopped) {
        // An accepted stop needs no message here, because the run's own continuation reports the
        // end. Only a refused stop replaces the text.
        if (!self || stopped)
            return;
        self->parts_.toolResults.setOutput(tool, failed);
    });
}

// ---- Profiler ---------------------------------------------------------------------------------

void QuelboToolRunController::runProfiler()
{
    auto &results = parts_.toolResults;
    if (results.state().profilerRunning)
        return;
    parts_.layoutModel.showResultsSurface(QuelboResultsSurface::profiler);
    const auto execution = hooks_.configuredExecution();
    // Tested before the project's needs, so a missing script is reported first even when something
    // else is missing too.
    if (!execution) {
        results.refuseProfiler(QStringLiteral("Choose a Python script in the active run configuration."));
        return;
    }
    if (const auto need = hooks_.projectNeed(QuelboProjectNeedAction::profiler())) {
        results.refuseProfiler(need->message());
        return;
    }
    // Marks the run as started before the file is saved, so a second request during the save
    // returns at the top.
    results.startProfiler(QStringLiteral("Profiling ") + execution->targetURL.fileName() + QStringLiteral("\u2026"));

    profilerRequestID_ = QuelboHelperFamilySupport::newRequestID();
    const QPointer<QuelboToolRunController> self(this);
    // The execution and request ID are copied because a save may come first. The run therefore
    // uses the configuration as it was when requested, while the project path and interpreter are
    // read at launch.
    const auto profile = [self, execution = *execution, requestID = profilerRequestID_] {
        if (!self)
            return;
        QuelboFuture::then(
            QuelboProjectToolExecutor::runProfiler(self->parts_.project.helperClient(), self->model_.projectURL().toLocalFile(), execution.targetURL.toLocalFile(),
                                                   execution.configuration, self->customInterpreterPath(), requestID),
            self.get(), [self](const QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::ProfilerRunResult> &result) {
                auto &results = self->parts_.toolResults;
                if (!result) {
                    results.failProfiler(toolErrorMessage(result.error()));
                    return;
                }
                results.finishProfiler(*result);
            });
    };
    const auto selected = parts_.editorTabs.selectedFileURL();
    // The profiler is given a path and so runs the file on disk, which is why unsaved edits to
    // that script are written first. Paths are standardized so that two spellings of one file
    // match. Any other selected file is left unsaved.
    if (selected && QuelboTextUtil::standardizedPath(*selected) == QuelboTextUtil::standardizedPath(execution->targetURL))
        parts_.documentSaving.saveSelectedFileIfChanged(profile);
    else
        profile();
}

void QuelboToolRunController::stopProfiler()
{
    stopHelperRun(QuelboToolResultsModel::StoppableTool::profiler, profilerRequestID_, QStringLiteral("Stopping profiler\u2026"),
                  QStringLiteral("The profiler could not be stopped."));
}

void QuelboToolRunController::clearProfilerResults()
{
    parts_.toolResults.clearProfiler();
}
