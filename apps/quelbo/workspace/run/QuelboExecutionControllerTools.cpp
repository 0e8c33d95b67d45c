// The project's tools from the window: the package environment, project
// tasks, pytest runs, coverage and the profiler. Each feature keeps one
// running flag; the tool executor chooses between Quelbo Helper and the
// toolchain among the application's resources.
#include "QuelboCoverageReport.h"
#include "QuelboExecutionController.h"
#include "QuelboRunTiming.h"
#include "QuelboPytestOutput.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/model/QuelboSavedFileAnalysis.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceOrder.h"
#include "libs/utilities/QuelboFuture.h"

#include <QPromise>


namespace {

// Puts standard output before standard error with one line feed between them and skips an empty
// stream, so "a" with no error text gives "a" and not "a" plus a blank line. Two empty streams
// give an empty string, which runProjectTask tests for to show its own text instead.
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
    // The record holds the exit code as an int; startTests passes finishTests the code from the
    // result itself.
    record.exitCode = int(result.exitCode);
    record.finishedAt = QDateTime::currentDateTime();
    record.pythonExecutable = result.pythonExecutable;
    record.virtualEnvironment = result.virtualEnvironment;
    record.arguments = arguments;
    // The text starts with the literal word python whichever interpreter ran; that interpreter is
    // kept in pythonExecutable. For a test run commandArguments also holds "-m pytest", which
    // arguments leaves out.
    record.commandLine = QStringLiteral("python ") + shellJoinedArguments(commandArguments);
    record.duration = duration;
    record.stdoutPreview = trimmedTaskOutputPreview(result.stdoutText);
    record.stderrPreview = trimmedTaskOutputPreview(result.stderrText);
    // Only analysis output is parsed for diagnostics. For the other tasks the field is not
    // assigned here, and runProjectTask falls back to an empty list when it holds no value.
    if (task == QuelboProjectTask::analyze)
        record.diagnostics = store.pyrightDiagnostics(task, result.stdoutText, result.stderrText);
    record.stopped = result.wasStopped;
    return record;
}

// Gives the callbacks below one place to turn an executor error into the text shown in the window.
QString toolErrorMessage(const QuelboProjectToolError &error)
{
    return quelboProjectToolErrorMessage(error);
}

} // namespace

// ---- Package environment ---------------------------------------------------------

void QuelboExecutionController::refreshPackages()
{
    (void)refreshPackageEnvironment();
}

// Asks the Helper for its status, then for the project's environment, then for the installed
// packages, each request sent from the callback of the one before. Every branch that goes on ends
// in publishSnapshot, and the returned future finishes once that snapshot is published or the
// refresh is found to be outdated. runTests waits on this future before it decides again.
QFuture<void> QuelboExecutionController::refreshPackageEnvironment()
{
    // Shared because a QPromise cannot be copied, while several callbacks need it and must keep it
    // alive until the last of them has run.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> done = promise->future();
    const QPointer<QuelboExecutionController> self(this);
    QuelboHelperClient *helper = &client();
    // Project and interpreter are read once, so all requests of the chain ask about the same pair
    // even if the window's settings change between two answers.
    const QUrl project = model_.projectURL();
    const auto custom = customInterpreterPath();
    // Each refresh takes the next number. If one holding 7 is still waiting when another takes 8,
    // the first finds 7 != 8 at its next answer and stops there.
    const qint64 generation = ++packageRefreshGeneration_;
    // False once the window is gone or a newer refresh has started; the
    // refresh then ends without publishing.
    const auto current = [self, generation, promise] {
        if (self && self->packageRefreshGeneration_ == generation)
            return true;
        // An outdated refresh finishes its future as well, so a caller waiting on it goes on
        // although this refresh published nothing.
        promise->finish();
        return false;
    };

    // Publishes the snapshot built for this answer, then the refresh is over.
    const auto publishSnapshot = [self, promise, current](const std::optional<QuelboHelperClient::HelperStatus> &status,
                                                 const std::optional<QuelboHelperEnvironmentClient::ProjectEnvironment> &environment) {
        auto &store = self->model_.projectStore();
        // The callback has to disconnect itself, but its connection exists only after connect
        // returns. The shared handle is captured first and filled in by the assignment.
        const auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(&store, &QuelboProjectStore::snapshotReady, self.get(),
                              [self, promise, connection, current](const QuelboProjectSnapshot &snapshot) {
                                  // One answer is wanted. Without this the callback would stay
                                  // attached and run again for each later snapshot of the store,
                                  // with a promise that is already finished.
                                  QObject::disconnect(*connection);
                                  if (!current())
                                      return;
                                  // The presentation flag is read when the snapshot arrives, not
                                  // when the refresh began, so it reflects the window as it is by
                                  // then.
                                  self->model_.helperStatus().publishSnapshot(
                                      snapshot, self->model_.projectSettingsModel().state().projectSettingsPresented);
                                  promise->finish();
                              });
        // The request follows the connect, so the signal cannot be missed even if the store were
        // to emit it during this call.
        store.refreshSnapshot(status, environment, QuelboEmbeddedPython::projectStoreRuntime());
    };

    // First step. The Helper is asked through async and the answer is handled with this object as
    // context.
    QuelboFuture::then(
        helper->async([helper] { return helper->status(); }),
        this, [self, helper, project, custom, publishSnapshot, current](
                        const std::optional<QuelboHelperClient::HelperStatus> &status) {
            if (!current())
                return;
            auto &helperStatus = self->model_.helperStatus();
            // No status at all and a status that is not connected are both reported as
            // unavailable.
            helperStatus.reportStatus(status && status->isConnected());
            if (!helperStatus.state().helperAvailable) {
                helperStatus.clearEnvironment(QStringLiteral("Quelbo Helper is not running"));
                // Failure branches publish too, with no environment, because publishSnapshot is
                // what leads to the finished promise.
                publishSnapshot(status, std::nullopt);
                return;
            }
            // Second step, reached only with the Helper available. The status is captured along
            // the way because the final snapshot needs it together with the environment.
            QuelboFuture::then(
                helper->async([helper, project, custom] { return helper->environment().projectEnvironment(project, false, custom); }),
                self.get(), [self, helper, project, custom, status, publishSnapshot, current](
                                      const QuelboHelperClient::Result<QuelboHelperEnvironmentClient::ProjectEnvironment> &environment) {
                    if (!current())
                        return;
                    auto &helperStatus = self->model_.helperStatus();
                    // The Helper answered the status request but not this one: the environment is
                    // cleared with the error's text, and the snapshot still carries the status.
                    if (!environment) {
                        helperStatus.clearEnvironment(quelboExternalHelperErrorMessage(environment.error()));
                        publishSnapshot(status, std::nullopt);
                        return;
                    }
                    // A copy, since the callback's argument is a reference and the package step
                    // below needs the environment after this callback has returned.
                    const auto reply = *environment;
                    // Without a .venv the package list is emptied and no third request is sent.
                    // The environment itself is still a valid answer and goes into the snapshot.
                    if (!environment->venvExists) {
                        helperStatus.setPackages({});
                        helperStatus.setEnvironment(reply);
                        publishSnapshot(status, reply);
                        return;
                    }
                    helperStatus.setEnvironment(reply);
                    // Third step. The environment has already been set, so it can be shown while
                    // the package list is being read.
                    QuelboFuture::then(
                        helper->async([helper, project, custom] { return helper->packages().listInstalledPackages(project, true, custom); }),
                        self.get(), [self, status, reply, publishSnapshot, current](
                                              const QuelboHelperClient::Result<QList<QuelboHelperPackageClient::PythonPackage>> &packages) {
                            if (!current())
                                return;
                            auto &helperStatus = self->model_.helperStatus();
                            // A failed listing marks only the packages as failed. The environment
                            // set in the previous step stays, and the snapshot is published in
                            // both cases.
                            if (packages)
                                helperStatus.setPackages(*packages);
                            else
                                helperStatus.failPackages(quelboExternalHelperErrorMessage(packages.error()));
                            publishSnapshot(status, reply);
                        });
                });
        });
    return done;
}

// ---- Project tasks ----------------------------------------------------------------------

void QuelboExecutionController::runProjectTask(QuelboProjectTask task)
{
    // One project task at a time: a second call while one is running returns before it touches the
    // surface or the output.
    auto &results = model_.toolResults();
    if (results.state().runningProjectTask)
        return;
    const bool analyze = task == QuelboProjectTask::analyze;
    model_.layoutModel().showResultsSurface(analyze ? QuelboResultsSurface::problems : QuelboResultsSurface::run);
    // The transcript and duration of the previous run are cleared before the check below, so that
    // a refused task does not appear beside them.
    model_.runModel().setSegments({});
    model_.runModel().setDuration(std::nullopt);
    // An unmet need ends the call before beginProjectTask, so no running flag has to be taken
    // back. Analysis shows the message on the problems surface too, since that is the one just
    // opened for it.
    if (const auto need = projectNeed(QuelboProjectNeedAction::projectTask(task))) {
        if (analyze)
            results.setAnalysisError(need->message());
        replaceRunOutput(need->message());
        return;
    }
    const QString title = quelboProjectTaskTitle(task);
    if (analyze)
        results.setAnalysisError(std::nullopt);
    replaceRunOutput(QStringLiteral("Running ") + title + QStringLiteral("\u2026\n"));
    // The start time serves both the duration in the stored record and the one shown when the task
    // finishes.
    const qint64 startedAt = QuelboRunTiming::now();
    // Read once and captured, so the record names the arguments the task was started with even if
    // the settings change during the run.
    const QStringList extra = model_.projectStore().projectTaskArguments(task);
    // From here on every path of the callback that finds the window alive has to call finish, or
    // the check at the top would turn away all later tasks.
    results.beginProjectTask(task);

    const QPointer<QuelboExecutionController> self(this);
    // Reads self without a check, so it may only be called after the callback has made sure the
    // controller still exists.
    const auto finish = [self, startedAt] {
        self->model_.toolResults().finishProjectTask();
        self->model_.runModel().setDuration(QuelboRunTiming::secondsSince(startedAt));
    };
    QuelboFuture::then(
        QuelboProjectToolExecutor::runProjectTask(task, model_.projectURL().toLocalFile(), extra, true, customInterpreterPath()),
        this, [self, task, extra, startedAt, title, analyze, finish](
                        const QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::ProjectTaskResult> &result) {
            if (!self)
                return;
            auto &results = self->model_.toolResults();
            // An error here means the executor gave no task result. A tool that ran and reported
            // failure arrives as a result with ok false and is handled further down.
            if (!result) {
                const QString message = toolErrorMessage(result.error());
                self->appendRunOutput(message + u'\n');
                if (analyze)
                    results.setAnalysisError(message);
                finish();
                return;
            }
            auto &store = self->model_.projectStore();
            // The record goes into the project before save, so that the saved project contains it,
            // and the diagnostics set below are taken from it.
            store.project.lastTaskResult = taskRecord(task, *result, extra, quelboProjectTaskArguments(task, extra),
                                                      QuelboRunTiming::secondsSince(startedAt), store);
            store.save();
            // This runs for every kind of task, so one whose record carries no diagnostics empties
            // the list.
            results.setDiagnostics(store.project.lastTaskResult->diagnostics.value_or(QList<QuelboProjectDiagnostic>()));
            const QString output = joinedOutput(result->stdoutText, result->stderrText);
            // The segments keep the two streams apart, while the plain text joins them. A silent
            // task gets a sentence in the plain text, so the user can tell that it ended.
            self->model_.runModel().showFinishedTranscript(
                QuelboRunSegmentList(result->stdoutText, result->stderrText),
                output.isEmpty() ? title + QStringLiteral(" completed without output.\n") : output);
            // An analysis that found problems may also end with ok false, and then the diagnostics
            // explain it. With ok false and an empty list there would be nothing to see, so a
            // message is made from the output.
            if (analyze && !result->ok && results.state().diagnostics.isEmpty())
                results.setAnalysisError(QuelboSavedFileAnalysis::analysisFailureMessage(result->stdoutText, result->stderrText));
            // The task may have changed packages or files, so both views are read again. The
            // package refresh is not waited for; finish follows at once.
            self->refreshPackages();
            self->model_.gitModel().refreshStatus();
            finish();
        });
}


// ---- Tests ----------------------------------------------------------------------------------

void QuelboExecutionController::runAllTests()
{
    // No selection is passed, which marks the run as one of the whole suite.
    runTests(testArguments);
}

// The node ID is used twice: as the last pytest argument, to limit the run, and as a selection of
// one, which tells the results model that the run was partial.
void QuelboExecutionController::runTest(const QString &nodeID)
{
    runTests(testArguments + QStringList{nodeID}, QSet<QString>{nodeID});
}

// Stops at the first FAILED or ERROR result. An error outside the test body counts like a failed
// assertion, as it does in rerunFailedTests.
bool QuelboExecutionController::hasFailedTests() const
{
    for (const auto &result : model_.results().testResults) {
        if (result.status == u"FAILED" || result.status == u"ERROR")
            return true;
    }
    return false;
}

// pytest chooses the tests itself from its cache because of --last-failed. The IDs collected here
// are not put on the command line; they only go along as the selection.
void QuelboExecutionController::rerunFailedTests()
{
    QSet<QString> failed;
    for (const auto &result : model_.results().testResults) {
        if (result.status == u"FAILED" || result.status == u"ERROR")
            failed.insert(result.id);
    }
    // With nothing recorded as failed, --last-failed makes pytest run the whole suite by default,
    // so the call ends here instead.
    if (failed.isEmpty())
        return;
    runTests(QStringList{QStringLiteral("--last-failed")} + testArguments, failed);
}

// Starts the tests at once when nothing is needed, refuses at once when the Helper is what is
// needed, and for any other need refreshes the environment and checks a second time.
void QuelboExecutionController::runTests(const QStringList &arguments, const std::optional<QSet<QString>> &selection)
{
    if (model_.results().testsRunning)
        return;
    const auto need = projectNeed(QuelboProjectNeedAction::tests());
    if (!need) {
        startTests(arguments, selection);
        return;
    }
    // The refresh gets its answers from the Helper, so reading the environment again could not
    // help here.
    if (std::holds_alternative<QuelboProjectNeed::Helper>(need->value)) {
        refuseTests(*need);
        return;
    }
    // pytest, the dependencies or the .venv may have been installed since the
    // last package refresh (pip in a terminal), so the environment is read
    // again before the run is refused. Meanwhile the run shows as started.
    model_.layoutModel().showResultsSurface(QuelboResultsSurface::tests);
    // Raising the flag now makes the check at the top turn away a second request while the refresh
    // is under way.
    model_.toolResults().setTestsRunning(true);
    const QPointer<QuelboExecutionController> self(this);
    // The arguments and the selection are captured by value, because the references passed in may
    // be gone when the refresh finishes.
    QuelboFuture::whenFinished(refreshPackageEnvironment(), this, [self, arguments, selection](const QFuture<void> &) {
        if (!self)
            return;
        // The temporary flag comes down before the need is checked again, so a refusal does not
        // leave the run shown as started.
        self->model_.toolResults().setTestsRunning(false);
        if (const auto need = self->projectNeed(QuelboProjectNeedAction::tests()))
            self->refuseTests(*need);
        else
            self->startTests(arguments, selection);
    });
}

// Shows the tests surface itself, because the direct refusal in runTests comes before any surface
// has been opened.
void QuelboExecutionController::refuseTests(const QuelboProjectNeed &need)
{
    model_.layoutModel().showResultsSurface(QuelboResultsSurface::tests);
    model_.toolResults().refuseTests(need.message());
}

// Expects that the needs have been checked by runTests. The model is told at the start whether
// this is a partial run, and gets the selected IDs themselves when the results are in.
void QuelboExecutionController::startTests(const QStringList &arguments, const std::optional<QSet<QString>> &selection)
{
    model_.layoutModel().showResultsSurface(QuelboResultsSurface::tests);
    model_.toolResults().startTests(selection.has_value());
    const qint64 startedAt = QuelboRunTiming::now();
    const QPointer<QuelboExecutionController> self(this);
    QuelboFuture::then(
        QuelboProjectToolExecutor::runProjectTask(QuelboProjectTask::test, model_.projectURL().toLocalFile(), arguments, true,
                                                  customInterpreterPath()),
        this, [self, arguments, selection, startedAt](
                        const QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::ProjectTaskResult> &result) {
            if (!self)
                return;
            auto &results = self->model_.toolResults();
            // failTests is for a run that gave no result. Failing tests make pytest exit with 1,
            // and that still goes to finishTests, which receives the exit code.
            if (!result) {
                results.failTests(toolErrorMessage(result.error()));
                return;
            }
            auto &store = self->model_.projectStore();
            // The stored arguments hold only what follows "-m pytest"; the command line gets those
            // two words put in front again.
            store.project.lastTaskResult =
                taskRecord(QuelboProjectTask::test, *result, arguments,
                           QStringList{QStringLiteral("-m"), QStringLiteral("pytest")} + arguments, QuelboRunTiming::secondsSince(startedAt), store);
            store.save();
            const QString output = joinedOutput(result->stdoutText, result->stderrText);
            // The joined text is both shown and parsed, so results are recognised in either
            // stream.
            results.finishTests(result->exitCode, output, QuelboPytestOutput::parsePytestOutput(output), selection);
        });
}

// ---- Coverage --------------------------------------------------------------------------------

void QuelboExecutionController::runCoverage()
{
    // One coverage run at a time; a request during a run changes nothing.
    if (model_.results().coverageRunning)
        return;
    if (const auto need = projectNeed(QuelboProjectNeedAction::coverage())) {
        model_.layoutModel().showResultsSurface(QuelboResultsSurface::coverage);
        model_.toolResults().refuseCoverage(need->message());
        return;
    }
    model_.layoutModel().showResultsSurface(QuelboResultsSurface::coverage);
    model_.toolResults().startCoverage();

    // The line numbers will belong to the text as it is now. If the run starts at revision 12 and
    // the user types on to 13, the results are still handed over with 12.
    const qint64 revision = model_.editor().editorRevision;
    const auto selected = model_.documents().selectedFileURL;
    // With no file selected the executor gets no current file; it is also told whether the project
    // has any test files.
    const std::optional<QString> currentFile = selected ? std::optional(selected->toLocalFile()) : std::nullopt;
    // Captured because the report's paths are resolved against the project that was measured, even
    // if the window's project changes meanwhile.
    const QUrl project = model_.projectURL();
    const QPointer<QuelboExecutionController> self(this);
    QuelboFuture::then(
        QuelboProjectToolExecutor::runCoverage(project.toLocalFile(), currentFile, model_.projectTestFileCount() > 0,
                                               customInterpreterPath()),
        this, [self, revision, project](
                        const QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::CoverageRunResult> &result) {
            if (!self)
                return;
            auto &results = self->model_.toolResults();
            if (!result) {
                results.failCoverage(toolErrorMessage(result.error()));
                return;
            }
            // Checked before any parsing, since a stopped run may leave a report that is cut
            // short.
            if (result->wasStopped) {
                results.coverageStopped();
                return;
            }
            // The cap comes first, so the entries are read from the same text that is shown.
            QString output = QuelboCoverageReport::cappedOutput(result->output);
            const auto entries = QuelboCoverageReport::parseCoverageReport(output, project);
            QHash<QString, QuelboCoverageLineData> lineData;
            // The JSON data is preferred. When it gives no line data, the lines are derived from
            // the entries of the text report, and the note about missing lines is added only if
            // there are such entries. It is added after parsing, so it cannot be mistaken for part
            // of the report.
            if (auto lines = QuelboCoverageReport::coverageLineData(result->coverageJSON, project)) {
                lineData = *lines;
            } else {
                lineData = QuelboCoverageReport::coverageLineData(entries);
                if (!entries.isEmpty())
                    output += QStringLiteral("\n\nDetailed coverage data was unavailable; the editor is showing missing lines only.");
            }
            results.finishCoverage(result->exitCode, entries, lineData, revision, output);
        });
}

void QuelboExecutionController::stopCoverage()
{
    stopHelperRun(QuelboToolResultsModel::StoppableTool::coverage, QStringLiteral("Stopping coverage\u2026"),
                  QStringLiteral("Coverage could not be stopped."));
}

// Shared by coverage and the profiler. It asks the Helper to stop its active run, without naming
// which one, and writes only to the output of the given tool; the running flag is left alone.
void QuelboExecutionController::stopHelperRun(QuelboToolResultsModel::StoppableTool tool, const QString &stopping,
                                              const QString &failed)
{
    // The run itself ends when the tool executor returns.
    if (!model_.toolResults().isRunning(tool))
        return;
    model_.toolResults().setOutput(tool, stopping);
    QuelboHelperClient *helper = &client();
    const QPointer<QuelboExecutionController> self(this);
    // Success writes nothing here, because the run's own callback then reports the end, as
    // runCoverage does for wasStopped. Only a refusal replaces the "Stopping" text.
    QuelboFuture::then(helper->async([helper] { return helper->runs().stopActiveRun(); }), this, [self, tool, failed](bool stopped) {
        if (!self || stopped)
            return;
        self->model_.toolResults().setOutput(tool, failed);
    });
}

// ---- Profiler ---------------------------------------------------------------------------------

void QuelboExecutionController::runProfiler()
{
    auto &results = model_.toolResults();
    if (results.state().profilerRunning)
        return;
    // Opened before the checks, so that both refusals below appear on the surface the user is
    // looking at.
    model_.layoutModel().showResultsSurface(QuelboResultsSurface::profiler);
    const auto execution = configuredExecution();
    if (!execution) {
        results.refuseProfiler(QStringLiteral("Choose a Python script in the active run configuration."));
        return;
    }
    if (const auto need = projectNeed(QuelboProjectNeedAction::profiler())) {
        results.refuseProfiler(need->message());
        return;
    }
    // The run counts as started before the file is saved, and the message names the script to be
    // profiled.
    results.startProfiler(QStringLiteral("Profiling ") + execution->targetURL.fileName() + QStringLiteral("\u2026"));

    const QPointer<QuelboExecutionController> self(this);
    // This may run only after a save has finished, so it holds its own copy of the execution and
    // checks first that the controller still exists.
    const auto profile = [self, execution = *execution] {
        if (!self)
            return;
        QuelboFuture::then(
            QuelboProjectToolExecutor::runProfiler(self->model_.projectURL().toLocalFile(), execution.targetURL.toLocalFile(),
                                                   execution.configuration, self->customInterpreterPath()),
            self.get(), [self](const QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::ProfilerRunResult> &result) {
                auto &results = self->model_.toolResults();
                if (!result) {
                    results.failProfiler(toolErrorMessage(result.error()));
                    return;
                }
                results.finishProfiler(*result);
            });
    };
    // The profiler is given a path and reads the file from disk, so unsaved changes to the script
    // must be written first. Another selected file is left unsaved, as is a clean one. Both paths
    // are standardized before comparing, so that two spellings of one path can match.
    const auto selected = model_.documents().selectedFileURL;
    if (selected && QuelboTextUtil::standardizedPath(*selected) == QuelboTextUtil::standardizedPath(execution->targetURL)
        && model_.documents().isDirty)
        model_.documentsModel().saveSelectedFile(false, profile);
    else
        profile();
}

void QuelboExecutionController::stopProfiler()
{
    stopHelperRun(QuelboToolResultsModel::StoppableTool::profiler, QStringLiteral("Stopping profiler\u2026"),
                  QStringLiteral("The profiler could not be stopped."));
}

void QuelboExecutionController::clearProfilerResults()
{
    model_.toolResults().clearProfiler();
}
