/*
 * Starts a program under one of two debuggers and sends later commands to the one in use. Each
 * start goes through startDebugging(execution), which picks runVisualDebugger when the debugger's
 * packages are found and otherwise opens a debug terminal session, where launchPdb supplies the
 * command line. A visual start that fails falls back to that same pdb route. Both routes share the
 * debug surface's terminal state, and its startGeneration tells a late answer from a current one.
 * The run model's debug location is shared too: it is cleared when the program moves and helps
 * decide whether the program counts as paused.
 */
#include "QuelboDebugController.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "QuelboPdbLaunch.h"
#include "QuelboVisualDebugSession.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFutureInterface>

namespace {

// Both paths are standardized first, so two spellings of one path still match. Having no selected
// file matches nothing.
bool sameFile(const std::optional<QUrl> &a, const QUrl &b)
{
    return a && QuelboTextUtil::standardizedPath(*a) == QuelboTextUtil::standardizedPath(b);
}

// The commands that move or end the program.
bool movesProgram(const QString &command)
{
    static const QStringList moving{QStringLiteral("continue"), QStringLiteral("step"), QStringLiteral("next"),
                                    QStringLiteral("return"), QStringLiteral("quit")};
    // The whole command must match, so "p step" does not count as moving and leaves the stop
    // marker in place.
    return moving.contains(command);
}

// What the debug surface names: the module a module configuration runs,
// else its file.
QString executionTitle(const QuelboConfiguredExecution &execution)
{
    // With the module name "pkg.tool" the title is "python -m pkg.tool"; with a missing or empty
    // name and the target /work/main.py it is "main.py".
    if (const auto &module = execution.configuration.moduleName; module && !module->isEmpty())
        return QStringLiteral("python -m ") + *module;
    return execution.targetURL.fileName();
}

} // namespace

QuelboDebugController::QuelboDebugController(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, QuelboTerminalSessions &sessions, Hooks hooks,
                                             QObject *parent)
    : QObject(parent), model_(model), parts_(parts), sessions_(sessions), hooks_(std::move(hooks))
{
    // Queued: the session publishes its end in steps (panes gone, then the
    // state and its text); the transcript is kept once all have arrived.
    connect(&parts.debugger, &QuelboDebugSessionModel::stateChanged, this,
            &QuelboDebugController::keepEndedVisualSessionTranscript, Qt::QueuedConnection);
    // A terminal session started on the debug surface reaches launchPdb through this registration,
    // so it has to be in place before the first start.
    sessions.setShellLauncher(QuelboResultsSurface::debug, [this](const QuelboShellStart &start) { launchPdb(start); });
}

QuelboTerminalsModel &QuelboDebugController::terminals() const
{
    return parts_.terminalsModel;
}

// Detects the change from "session present" to "session gone". While a session exists the call
// just sets visualSessionShown_; the first call after it has gone appends the transcript, and
// later state changes return early.
void QuelboDebugController::keepEndedVisualSessionTranscript()
{
    const QuelboDebugSessionModel &debugger = parts_.debugger;
    if (debugger.hasVisualSession()) {
        visualSessionShown_ = true;
        return;
    }
    if (!visualSessionShown_)
        return;
    // Cleared before the text is appended, so one ended session yields one transcript however many
    // state changes follow.
    visualSessionShown_ = false;
    // The debug terminal takes the place of the session's panes: without
    // this the program's output, its traceback and its exit code would go
    // with them.
    QString text = debugger.consoleOutput();
    // Keeps the status on a line of its own: output "done" with status "Exited" becomes "done",
    // then "Exited", each ending in a newline. Empty output gets no blank line in front.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    if (!debugger.statusMessage().isEmpty())
        text += debugger.statusMessage() + u'\n';
    terminals().appendOutput(text, QuelboResultsSurface::debug);
}

// Null when the window's debugger model is not a visual session, so callers have to test the
// result before using it.
QuelboVisualDebugSession *QuelboDebugController::visualDebugger() const
{
    return qobject_cast<QuelboVisualDebugSession *>(&parts_.debugger);
}

// An empty result is what sends startDebugging to pdb. It arises when the debug capability is
// missing, when the model is not a visual session, or when no packages folder is known. A hook
// that is set replaces the bundled toolchain's answer.
std::optional<QString> QuelboDebugController::debuggerPackagesPath() const
{
    const bool hasDebugger = hooks_.toolchainHas ? hooks_.toolchainHas(QuelboToolchainCapability::debug)
                                                 : QuelboToolchain::isAvailable(QuelboToolchainCapability::debug);
    if (!hasDebugger || !visualDebugger())
        return std::nullopt;
    return hooks_.pythonPackagesPath ? hooks_.pythonPackagesPath() : QuelboToolchain::pythonPackagesPath();
}

// ---- Starting ----------------------------------------------------------------------

void QuelboDebugController::refuseStart(const QString &reason)
{
    // The reason replaces the surface's earlier output instead of following it, and the revision
    // is bumped last, once the text and the running flag agree.
    const auto state = sessions_.terminalState(QuelboResultsSurface::debug);
    state->output = reason + u'\n';
    state->isRunning = false;
    sessions_.bumpTerminalRevision();
}

void QuelboDebugController::startDebugging()
{
    // An unset hook is treated like one that finds nothing to run, so both end in a refusal shown
    // on the debug surface.
    const auto execution = hooks_.configuredExecution ? hooks_.configuredExecution() : std::nullopt;
    if (!execution) {
        // Picks the message the user can act on: asking for a file when the selection decides what
        // runs or no configuration exists, and naming the configuration when one is selected but
        // yields nothing to run.
        const auto configuration = parts_.project.projectStore().selectedRunConfiguration();
        if (model_.run().usesCurrentSelectedFileRunConfiguration || !configuration)
            refuseStart(QStringLiteral("Select a Python file before starting Debug."));
        else
            refuseStart(QStringLiteral("Debug cannot start: the run configuration \u201C%1\u201D names no Python script or module.")
                            .arg(configuration->name));
        return;
    }
    startDebugging(*execution);
}

// Leaves the active run configuration out of account. The start is still recorded in
// lastExecution_, so a following restart debugs this file again.
void QuelboDebugController::debugCurrentFile()
{
    const auto execution = hooks_.currentFileExecution ? hooks_.currentFileExecution() : std::nullopt;
    if (!execution) {
        refuseStart(QStringLiteral("Select a Python file before starting Debug."));
        return;
    }
    startDebugging(*execution);
}

// Reuses the stored copy of the execution, so edits made to the run configuration since that start
// are not picked up.
void QuelboDebugController::restartDebugging()
{
    if (lastExecution_)
        startDebugging(*lastExecution_);
    else
        startDebugging();
}

void QuelboDebugController::startDebugging(const QuelboConfiguredExecution &execution)
{
    // Stored before the checks below, so a restart after a refusal retries the same target. On a
    // restart the parameter refers to the value inside lastExecution_ itself, so that must not be
    // reset before this point.
    lastExecution_ = execution;
    const auto state = sessions_.terminalState(QuelboResultsSurface::debug);
    if (!model_.helper().helperAvailable) {
        refuseStart(QStringLiteral("Quelbo Helper is required to start Debug."));
        return;
    }
    const auto packages = debuggerPackagesPath();
    if (!packages) {
        sessions_.startTerminalSession(QuelboResultsSurface::debug, true, execution,
                             QStringLiteral("Visual debugger unavailable; using the interactive pdb fallback."));
        return;
    }

    // The ID is copied out before the session is reset, because both the closing notice and the
    // background close further down still need it.
    const std::optional<QString> oldID = state->session ? std::optional(state->session->id) : std::nullopt;
    state->cancelTasks();
    state->session.reset();
    if (oldID)
        terminals().noteSessionClosed(*oldID, {});
    state->cursor = 0;
    state->output = QStringLiteral("Starting visual debugger\u2026\n");
    state->isRunning = true;
    sessions_.bumpTerminalRevision();
    // A stop marker left by the previous program would otherwise make the new one look paused.
    parts_.runModel.setDebugLocation(std::nullopt);
    // A pdb session that was running ends.
    if (oldID)
        sessions_.closeSessionInBackground(*oldID);

    // Every visual start stamps its own token on the shared state. If start A is followed by start
    // B, A's late answer finds B's token there and knows it has been replaced.
    const QUuid token = QUuid::createUuid();
    state->startGeneration = token;
    // This future is finished by hand in runVisualDebugger, so a new early return there has to
    // call reportFinished() as well.
    auto task = std::make_shared<QFutureInterface<void>>();
    task->reportStarted();
    state->startTask = task->future();
    runVisualDebugger(execution, token, state, *packages, task);
}

void QuelboDebugController::runVisualDebugger(QuelboConfiguredExecution execution, QUuid token,
                                              std::shared_ptr<QuelboTerminalModeState> state, QString packagesPath,
                                              std::shared_ptr<QFutureInterface<void>> task)
{
    const QPointer<QuelboDebugController> self(this);
    // May run later, after a save, hence the copies it captures and the check that the controller
    // still exists. Project settings and breakpoints are read here and not at the request, so they
    // are as they stand when the debugger launches.
    const auto launch = [self, execution, token, state, packagesPath, task] {
        if (!self || !self->visualDebugger()) {
            task->reportFinished();
            return;
        }
        QuelboVisualDebugSession::Launch launch;
        launch.projectURL = self->model_.projectURL();
        launch.workingDirectoryURL = execution.workingDirectoryURL;
        launch.programURL = execution.targetURL;
        launch.moduleName = execution.configuration.moduleName;
        launch.arguments = execution.configuration.arguments;
        launch.environment = execution.configuration.environmentVariables;
        launch.customInterpreterPath = self->parts_.project.projectStore().validatedCustomInterpreterPath();
        // The import path is filled in only when the Helper's choice for this project carries a
        // bundled runtime; otherwise the field keeps its default.
        if (const auto choice = self->parts_.project.helperClient().projectInterpreter(launch.projectURL.toLocalFile());
            choice && choice->bundledRuntime)
            launch.interpreterImportPath = choice->bundledRuntime->importPath;
        launch.debugpyPath = packagesPath;
        launch.breakpoints = self->parts_.bookmarksModel.breakpoints();
        QuelboFuture::then(self->visualDebugger()->start(launch), self.get(),
                           [self, execution, token, state, task](const QuelboVisualDebugSession::Result<void> &started) {
            // Separates four outcomes: a current success is announced, a replaced success is
            // stopped, a current failure falls back to pdb, and a replaced failure changes
            // nothing, so it cannot overwrite the newer start's output.
            const bool current = state->startGeneration == token;
            if (started && current) {
                state->output = QStringLiteral("Visual debugger \u00B7 ") + executionTitle(execution) + u'\n';
                self->sessions_.bumpTerminalRevision();
                state->startTask.reset();
            } else if (started) {
                // A later start or a stop replaced this one.
                (void)self->parts_.debugger.stop();
            } else if (current) {
                state->startTask.reset();
                state->isRunning = false;
                self->sessions_.bumpTerminalRevision();
                QString notice = QStringLiteral("Visual debugger unavailable (") + quelboDebugSessionErrorMessage(started.error())
                                 + QStringLiteral("); using interactive pdb.");
                if (!self->parts_.bookmarksModel.breakpointConditions(execution.targetURL).isEmpty())
                    notice += QStringLiteral(" Conditional breakpoint expressions are not supported in the pdb fallback.");
                self->sessions_.startTerminalSession(QuelboResultsSurface::debug, true, execution, notice);
            }
            task->reportFinished();
        });
    };
    // When the target is the file in the selected tab, its unsaved edits are written first and the
    // launch follows from the save; otherwise the program on disk would differ from the text and
    // breakpoint lines on screen. Other targets launch at once.
    if (sameFile(parts_.editorTabs.selectedFileURL(), execution.targetURL))
        parts_.documentSaving.saveSelectedFileIfChanged(launch);
    else
        launch();
}

void QuelboDebugController::launchPdb(const QuelboShellStart &start)
{
    // A debug shell starts only with a program to debug.
    const QuelboConfiguredExecution execution = *start.execution;
    const QPointer<QuelboDebugController> self(this);
    // Holds its own copies of start and execution, since the save below may call it after
    // launchPdb has returned.
    const auto write = [self, start, execution] {
        if (!self) {
            start.task->reportFinished();
            return;
        }
        // The shell's echo of the launch is not the program's: the
        // transcript starts with what pdb prints.
        start.state->suppressesCommandEcho = true;
        // The command line is built in a callback because it depends on the interpreter path and
        // variables that the shell launch passes in. A failure travels back as text in place of
        // the bytes to type.
        self->sessions_.launchInShell(
            start, [self, execution](const QString &interpreterPath, const QMap<QString, QString> &interpreterVariables)
                -> std::expected<QByteArray, QString> {
                const auto launch = QuelboPdbLaunch::launchText(execution, interpreterPath, self->model_.projectURL(),
                                                                self->parts_.bookmarksModel.breakpoints(), interpreterVariables);
                if (!launch)
                    return std::unexpected(launch.error());
                self->sessions_.noteSkippedNames(launch->skippedNames, QuelboResultsSurface::debug);
                return launch->text.toUtf8();
            });
    };
    if (sameFile(parts_.editorTabs.selectedFileURL(), execution.targetURL))
        parts_.documentSaving.saveSelectedFileIfChanged(write);
    else
        write();
}

// ---- Commands ------------------------------------------------------------------------

bool QuelboDebugController::usesVisualDebugger() const
{
    // This one test picks the route in sendDebuggerCommand, evaluateExpression and runToCursor;
    // false means pdb.
    return parts_.debugger.isSessionActive();
}

void QuelboDebugController::sendDebuggerCommand(const QString &command)
{
    if (usesVisualDebugger()) {
        QuelboVisualDebugSession *debugger = visualDebugger();
        if (!debugger)
            return;
        // Translates pdb's words into the debug adapter's request names, for example "step" to
        // "stepIn" and "return" to "stepOut". "quit" is absent because it stops the session
        // instead, and "p x+1" is evaluated as "x+1".
        static const QHash<QString, QString> requests{{QStringLiteral("continue"), QStringLiteral("continue")},
                                                      {QStringLiteral("step"), QStringLiteral("stepIn")},
                                                      {QStringLiteral("next"), QStringLiteral("next")},
                                                      {QStringLiteral("return"), QStringLiteral("stepOut")}};
        if (const auto request = requests.constFind(command); request != requests.cend()) {
            // Without a stopped thread there is nothing to step.
            if (const auto thread = debugger->stoppedThreadID())
                debugger->sendExecutionCommand(*request, {{QStringLiteral("threadId"), double(*thread)}});
        } else if (command == QLatin1String("quit")) {
            (void)debugger->stop();
        } else if (command.startsWith(QLatin1String("p "))) {
            (void)debugger->evaluate(command.mid(2));
        }
        // Nothing is typed into the terminal while a visual session is active, whatever the
        // command was.
        return;
    }

    const auto session = terminals().session(QuelboResultsSurface::debug);
    // With no pdb session, any command starts debugging the active configuration, and the command
    // itself is dropped instead of being queued for the new session.
    if (!session) {
        startDebugging();
        return;
    }
    if (movesProgram(command)) {
        // The editors drop the old stop marker; pdb prints the next one.
        parts_.runModel.setDebugLocation(std::nullopt);
        sessions_.terminalState(QuelboResultsSurface::debug)->debugParserTail.clear();
        }
    // The carriage return stands for the Enter key in a terminal, without which pdb would keep
    // waiting for the rest of the line.
    sessions_.enqueueTerminalWrite(command.toUtf8() + '\r', session->id, QuelboResultsSurface::debug);
}

QFuture<QuelboDebugEvaluation> QuelboDebugController::evaluateExpression(const QString &text)
{
    const auto ready = [](const QuelboDebugEvaluation &evaluation) { return QtFuture::makeReadyFuture(evaluation); };
    // Tested before the text is looked at, so an empty expression given while the program runs is
    // answered with the "not paused" error.
    if (!isDebuggerPaused())
        return ready(QuelboDebugEvaluation::error(quelboDebugSessionErrorMessage(QuelboDebugSessionError::notPaused())));
    const QString expression = text.trimmed();
    if (expression.isEmpty())
        return ready(QuelboDebugEvaluation::error(QStringLiteral("There is no expression to evaluate.")));
    if (usesVisualDebugger()) {
        QuelboVisualDebugSession *debugger = visualDebugger();
        if (!debugger)
            return ready(QuelboDebugEvaluation::error(quelboDebugSessionErrorMessage(QuelboDebugSessionError::unavailable())));
        // The answer arrives later, and a failure is turned into an evaluation of kind error, so
        // the caller handles a single result type.
        return QuelboFuture::then(debugger->evaluate(expression), this,
                                  [](const QuelboVisualDebugSession::Result<QString> &answer) {
            return answer ? QuelboDebugEvaluation::value(*answer)
                          : QuelboDebugEvaluation::error(quelboDebugSessionErrorMessage(answer.error()));
        });
    }
    // "  x + 1 " is typed as "p x + 1". The future is ready at once because it reports only the
    // typing, not a value.
    sendDebuggerCommand(QStringLiteral("p ") + expression);
    return ready(QuelboDebugEvaluation::typedIntoPdb());
}

void QuelboDebugController::runToCursor()
{
    // Besides checking the pause, this guarantees a selected file, which the dereference of
    // selectedFileURL() below relies on.
    if (!isPausedInSelectedFile())
        return;
    // Lines count from 1, so a status line of 0 becomes 1 while 42 stays 42 and reaches pdb as
    // "until 42".
    const qint64 line = std::max<qint64>(parts_.documentState.editorStatus().line, 1);
    if (usesVisualDebugger()) {
        if (QuelboVisualDebugSession *debugger = visualDebugger())
            debugger->runToLine(*parts_.editorTabs.selectedFileURL(), line);
        return;
    }
    sendDebuggerCommand(QStringLiteral("until ") + QString::number(line));
}

bool QuelboDebugController::isDebuggerPaused() const
{
    const auto &debugger = parts_.debugger;
    if (debugger.isPaused())
        return true;
    // Moving commands clear this location, so under pdb the program counts as running from then
    // until a new location is set.
    const bool located = model_.run().debugLocation.has_value();
    if (debugger.isSessionActive())
        return located;
    // A location alone is not enough: it may outlast the program, so the debug terminal must be
    // running too.
    return terminals().isRunning(QuelboResultsSurface::debug) && located;
}

bool QuelboDebugController::isPausedInSelectedFile() const
{
    if (!isDebuggerPaused())
        return false;
    const auto &location = model_.run().debugLocation;
    // The visual debugger can report a pause before any location is set, so the location is tested
    // again here.
    return location && sameFile(parts_.editorTabs.selectedFileURL(), location->url);
}
