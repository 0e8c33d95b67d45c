// Run routing: where the user's code runs.
#include "QuelboEmbeddedPython.h"

#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboFuture.h"
#include "apps/quelbo/runtime/QuelboRuntimeLogging.h"

#include <QPromise>

#include <memory>

namespace {
void logDebug(const QString &message) { ALog(quelboRuntimeLog()).log(message, QuelboLogLevel::debug); }
} // namespace

// Returns its future at once; the outcome arrives later through finish, which each route below
// calls in the end. The steps are plan, then a status question if the plan asks for the helper,
// then runEmbedded or runHelper. A failure is carried as an unexpected ScriptResult inside the
// future.
QFuture<QuelboEmbeddedPython::ScriptResult> QuelboEmbeddedPython::runUserCode(const QString &code, const std::optional<QString> &scriptPath,
                                                         const std::optional<QuelboRunConfiguration> &configuration,
                                                         bool sendsConfigurationTarget,
                                                         const QuelboRunProjectContext &project, TextCallback onOutput,
                                                         TextCallback onPrompt)
{
    logDebug(QStringLiteral(">>> vyn_execute_script: ") + scriptPath.value_or(QStringLiteral("unknown")));
    // Set before the plan is known, so a run counts as executing while it still waits for
    // manifests or for the helper's status.
    isExecuting_ = true;
    currentExecutingFile_ = scriptPath;
    logDebug(QStringLiteral("   - Set isExecuting = true"));

    // finish is copied into several callbacks and QPromise cannot be copied, so the copies share
    // one promise.
    auto promise = std::make_shared<QPromise<ScriptResult>>();
    promise->start();
    QFuture<ScriptResult> future = promise->future();
    // Every way out clears the running state first.
    const auto finish = [this, promise](ScriptResult result) {
        // Clearing after publishing would let a continuation that starts another run at once have
        // its new flag and path wiped by this one.
        isExecuting_ = false;
        currentExecutingFile_.reset();
        logDebug(QStringLiteral("   - defer: Cleared isExecuting flag"));
        promise->addResult(std::move(result));
        promise->finish();
    };

    // Used both when the plan names an embedded step and when the helper question settles on
    // running here. It copies what it needs because it may be called after runUserCode has
    // returned.
    const auto runEmbedded = [this, code, scriptPath, configuration, onOutput, onPrompt, finish, root = project.projectRoot] {
        logDebug(QStringLiteral("   - Calling repl_execute..."));
        const auto ended = [finish](const RunResult &result) {
                if (!result) {
                    finish(ScriptResult(std::unexpect, QuelboUserCodeFailure{QuelboUserCodeError::embeddedRunFailed,
                                                                           embeddedPythonErrorMessage(result.error())}));
                    return;
                }
                logDebug(QStringLiteral("   - repl_execute returned"));
                logDebug(QStringLiteral("<<< vyn_execute_script completed"));
                // The signal is looked at first because an exit status may be negative by the
                // program's own choice. With endedBySignal 11 the status is killedBySignal(11)
                // whatever exitStatus holds; with only exitStatus -1 it is exited(-1); with
                // neither, as for a stopped run, it stays empty.
                std::optional<QuelboExitStatus> status;
                if (result->endedBySignal)
                    status = QuelboExitStatus::killedBySignal(*result->endedBySignal);
                else if (result->exitStatus)
                    status = QuelboExitStatus::exited(*result->exitStatus);
                finish(QuelboUserCodeOutput({result->stdoutText, result->stderrText}, status));
            };
        // A run asked for before the interpreter is set up is refused here
        // as it is in this process.
        if (runsUserCodeInWorker() && isInitialized()) {
            // The worker route takes ended as its callback while runCode hands back a future, yet
            // both finish in the same function. The return keeps the code from running a second
            // time in this process.
            runInWorker(code, scriptPath, configuration, onOutput, onPrompt, root, ended);
            return;
        }
        QuelboFuture::then(runCode(code, true, scriptPath, configuration, false, onOutput, onPrompt), this, ended);
    };

    // The plan may wait for the project's manifests, read off the main thread.
    QuelboFuture::then(QuelboRunRouting::plan(code, project), this, [this, code, scriptPath, configuration, sendsConfigurationTarget, project,
                                                   onOutput, onPrompt, finish, runEmbedded](const QuelboRunRouting::PlanResult &planned) {
        if (!planned) {
            finish(std::unexpected(planned.error()));
            return;
        }
        // Copied because the status continuation below needs the plan after this callback has
        // returned.
        const QuelboRunRouting::Plan plan = *planned;
        if (plan.step == QuelboRunRouting::Step::embeddedConsole)
            logDebug(QStringLiteral("   - Running interactive script in the embedded console"));
        if (plan.step != QuelboRunRouting::Step::askHelper) {
            runEmbedded();
            return;
        }

        const auto runHelper = [this, code, scriptPath, configuration, sendsConfigurationTarget, project, onOutput,
                                onPrompt, finish, customPath = plan.customInterpreterPath] {
            logDebug(QStringLiteral("   - Running with Quelbo Helper"));
            // An unset std::function throws when called, so a missing runner becomes an ordinary
            // error result here.
            if (!helper_.runPythonStreaming) {
                finish(std::unexpected(QuelboRunRouting::helperNotRunning()));
                return;
            }
            const bool usesInput = QuelboRunRouting::codeUsesInput(code);
            // Shared by onOutput and onIdle: a bool captured by value would give each callback its
            // own copy, and output could not re-arm the prompt.
            auto waitingForInput = std::make_shared<bool>(false);
            QuelboHelperRunRequest request;
            request.code = code;
            request.projectRoot = project.projectRoot.value_or(QString());
            request.fileName = scriptPath;
            request.configuration = configuration;
            request.sendsConfigurationTarget = sendsConfigurationTarget;
            request.customInterpreterPath = customPath;
            // Empty text is still passed on, but it does not count as output and so does not allow
            // a new prompt.
            request.onOutput = [waitingForInput, onOutput](const QString &text) {
                if (!text.isEmpty())
                    *waitingForInput = false;
                if (onOutput)
                    onOutput(text);
            };
            // Asks for input at most once per quiet period, and only after output
            // has arrived again.
            request.onIdle = [usesInput, waitingForInput, onPrompt] {
                // For code that uses input, the sequence idle, idle, "a", idle prompts on the
                // first and last idle only: the second finds the flag set, and "a" clears it. Code
                // without input is never prompted for here.
                if (usesInput && !*waitingForInput) {
                    *waitingForInput = true;
                    if (onPrompt)
                        onPrompt(QString());
                }
            };
            QuelboFuture::then(helper_.runPythonStreaming(request), this, [finish](const std::expected<QuelboUserCodeOutput, QString> &result) {
                if (result)
                    finish(*result);
                else
                    finish(ScriptResult(std::unexpect, QuelboUserCodeFailure{QuelboUserCodeError::helperRunFailed, result.error()}));
            });
        };

        // Without a status provider a finished future holding false stands in, so both cases go
        // through settle.
        QFuture<bool> status;
        if (helper_.statusUsable) {
            status = helper_.statusUsable();
        } else {
            QPromise<bool> notRunning;
            notRunning.start();
            notRunning.addResult(false);
            notRunning.finish();
            status = notRunning.future();
        }
        // Takes the future itself, not its value, because it may have finished without a result.
        // The count is tested before result() is read, and settle then chooses between the helper,
        // this runner and an error.
        QuelboFuture::whenFinished(status, this, [plan, runEmbedded, runHelper, finish](const QFuture<bool> &answer) {
            // A status request that fails counts as no answer.
            const bool usable = answer.resultCount() > 0 && answer.result();
            const auto place = QuelboRunRouting::settle(plan, usable);
            if (!place)
                finish(std::unexpected(place.error()));
            else if (*place == QuelboRunRouting::Place::helper)
                runHelper();
            else
                runEmbedded();
        });
    });
    // Usually still pending here; the callbacks above keep the promise alive until finish has run.
    return future;
}
