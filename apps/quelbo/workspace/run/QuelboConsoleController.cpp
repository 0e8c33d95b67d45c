/*
 * Runs Python files in the console's terminal session and keeps that session's state in step. A
 * run passes the helper, busy and trust checks, lets the selected file be saved, waits for the
 * start task and the interpreter, and then queues a command for the terminal. Launching works
 * separately: the session code calls launchConsole, which waits for the shell and has the
 * interpreter started in it. Both paths meet in the console's shared terminal state, whose flags
 * the waits poll, and changes to it are followed by a revision bump. Continuations hold the
 * controller through QPointer, since it may be destroyed while they wait.
 */
#include "QuelboConsoleController.h"

#include "QuelboConsoleProtocol.h"
#include "QuelboPolling.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QTimer>

QuelboConsoleController::QuelboConsoleController(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, QuelboTerminalSessions &sessions,
                                                 QuelboTerminalSessions::ConfiguredExecution configuredExecution,
                                                 QObject *parent)
    : QObject(parent), model_(model), parts_(parts), sessions_(sessions), configuredExecution_(std::move(configuredExecution))
{
    // These two hooks are how the session code reaches this object: the first takes over the
    // launch, the second may refuse a start with a message. Both capture this without a guard.
    sessions.setShellLauncher(QuelboResultsSurface::console, [this](const QuelboShellStart &start) { launchConsole(start); });
    // A console that may not run opens no shell either: typed lines would
    // reach the shell in the folder instead of Python.
    sessions.setStartRefusal(QuelboResultsSurface::console, [this]() -> std::optional<QString> {
        if (mayRunInFolder())
            return std::nullopt;
        return untrustedFolderMessage();
    });
}

void QuelboConsoleController::askToTrustFolder()
{
    if (askToTrustFolder_)
        askToTrustFolder_();
}

QuelboTerminalsModel &QuelboConsoleController::terminals() const
{
    return parts_.terminalsModel;
}

void QuelboConsoleController::setConsoleStatus(const QString &status)
{
    // The text is stored before the revision goes up, so a reader that reacts to the bump finds
    // the new status.
    sessions_.terminalState(QuelboResultsSurface::console)->variablesStatus = status;
    sessions_.bumpTerminalRevision();
}

QString QuelboConsoleController::untrustedFolderMessage()
{
    return QStringLiteral("Python Console did not start: this folder is not trusted, and the console would run its code. "
                          "Trust the folder to start it.");
}

bool QuelboConsoleController::folderIsTrusted() const
{
    // Asked afresh on each call and not cached, so trust that is withdrawn while a console is open
    // counts at the next check.
    return QuelboProjectTrust::isTrusted(model_.projectURL().toLocalFile());
}

// More than a query: a refusal also records that one happened, replaces the console status and
// asks the user. Call it where something is about to run, and use folderIsTrusted for a plain
// check.
bool QuelboConsoleController::mayRunInFolder()
{
    if (folderIsTrusted())
        return true;
    // Set before the question is asked, because folderWasTrusted does nothing unless this mark is
    // present.
    refusedUntrusted_ = true;
    setConsoleStatus(untrustedFolderMessage());
    if (askToTrustFolder_)
        askToTrustFolder_();
    return false;
}

void QuelboConsoleController::folderWasTrusted()
{
    // The exchange uses up the mark, so a second call for the same refusal starts no second
    // console.
    if (!std::exchange(refusedUntrusted_, false) || !folderIsTrusted())
        return;
    // Taking the run out of its slot before starting anything ensures it is carried out once.
    const std::optional<PendingRun> run = std::exchange(runAfterTrust_, std::nullopt);
    // A console is started now if a run waits for it or if its surface is in view.
    if (run || model_.layout().resultsSurface == QuelboResultsSurface::console)
        sessions_.startTerminalSession(QuelboResultsSurface::console, true, std::nullopt, std::nullopt);
    else {
        // Shown next, the console starts; until then it says nothing of trust.
        sessions_.terminalState(QuelboResultsSurface::console)->inputRefusal.clear();
        setConsoleStatus(QStringLiteral("Start a new Python Console to inspect variables."));
    }
    // The session start comes first, because the run later waits for that start task. The run also
    // passes all of runInConsole's checks again, so a helper that has stopped meanwhile still
    // blocks it.
    if (run)
        runInConsole(run->fileURL, run->configuration);
}

void QuelboConsoleController::runSelectedFileInConsole()
{
    const auto selected = parts_.editorTabs.selectedFileURL();
    // With no selection or a file that is not Python this returns silently, unlike the run of the
    // active configuration, which reports an error.
    if (!selected || !parts_.editorTabs.isSelectedFilePython())
        return;
    const auto configuration =
        parts_.project.projectStore().currentEditorRunConfiguration(QuelboTextUtil::standardizedPath(*selected), selected->fileName());
    runInConsole(*selected, configuration);
}

void QuelboConsoleController::runActiveConfigurationInConsole()
{
    const auto execution = configuredExecution_();
    if (!execution) {
        model_.setErrorMessage(QStringLiteral("Choose a Python script in the active run configuration."));
        return;
    }
    runInConsole(execution->targetURL, execution->configuration);
}

void QuelboConsoleController::runInConsole(const QUrl &fileURL, const QuelboRunConfiguration &configuration)
{
    // The order of the checks matters: the trust question comes last, so the user is not asked
    // about a run that the helper or a busy console would block anyway.
    if (!model_.helper().helperAvailable) {
        model_.setErrorMessage(QStringLiteral("Start Quelbo Helper before using the project Python Console."));
        return;
    }
    if (sessions_.terminalState(QuelboResultsSurface::console)->executionRunning) {
        setConsoleStatus(QStringLiteral("Finish or interrupt the current console run before starting another."));
        return;
    }
    if (!mayRunInFolder()) {
        // The run waits for the answer: Trust starts the console and runs it.
        runAfterTrust_ = PendingRun{fileURL, configuration};
        parts_.layoutModel.showResultsSurface(QuelboResultsSurface::console);
        return;
    }
    const QPointer<QuelboConsoleController> self(this);
    const auto perform = [self, fileURL, configuration] {
        if (self)
            self->performConsoleRun(fileURL, configuration);
    };
    // The run goes on whatever the save did, from a later turn.
    parts_.documentSaving.saveSelectedFileIfChanged([self, perform] {
        // The controller is the timer's context, so Qt does not fire it if the controller is
        // destroyed before the next turn.
        if (self)
            QTimer::singleShot(0, self, perform);
    });
}

// Every path that ends before launchInShell must report the start task finished. A run waits in
// waitForStartTask until the task is finished, cancelled or gone, and a path that returned without
// reporting would hold it up.
void QuelboConsoleController::launchConsole(const QuelboShellStart &start)
{
    // A restored window, a link or a click on the surface: the shell is
    // there, the interpreter waits for the user's trust.
    if (!mayRunInFolder()) {
        // Trust was taken back while the shell started: it takes no input.
        start.state->suppressesCommandEcho = false;
        start.state->inputRefusal = untrustedFolderMessage();
        sessions_.bumpTerminalRevision();
        start.task->reportFinished();
        return;
    }
    const QPointer<QuelboConsoleController> self(this);
    waitForConsoleShell(start.sessionID, [self, start](bool ready) {
        const auto &state = start.state;
        // With the controller gone, only the captured start is touched; its task is still
        // reported.
        if (!self) {
            start.task->reportFinished();
            return;
        }
        if (!ready) {
            state->suppressesCommandEcho = false;
            state->variablesStatus = QStringLiteral("The project shell did not become ready. Try a new Python Console.");
            self->sessions_.bumpTerminalRevision();
            start.task->reportFinished();
            return;
        }
        self->sessions_.launchInShell(
            start, [self, state, execution = start.execution](const QString &interpreterPath,
                                                              const QMap<QString, QString> &interpreterVariables)
                -> std::expected<QByteArray, QString> {
                // The bootstrap program is checked before anything is changed, so a failure
                // returns its error while the command echo is still as it was.
                if (const auto program = QuelboConsoleProtocol::bootstrapProgram(); !program)
                    return std::unexpected(program.error());
                const auto launch = QuelboConsoleProtocol::consoleLaunchLine(execution, interpreterPath, interpreterVariables);
                self->sessions_.noteSkippedNames(launch.skippedNames, QuelboResultsSurface::console);
                // Suppression is turned on before the launch line is returned for writing, so it
                // is in force when the shell could echo that line.
                state->suppressesCommandEcho = true;
                return QuelboConsoleProtocol::bracketedPasteData(launch.line);
            });
    });
}

// Reports true once both the shell and its line editor are ready. An empty result from the check
// means "keep waiting", while false ends the wait early because another session has taken this
// one's place. The caller also gets false when the pauses run out, so it cannot tell the two
// apart.
void QuelboConsoleController::waitForConsoleShell(const QString &sessionID, std::function<void(bool)> done)
{
    QuelboPolling::waitUntil(
        this,
        [this, sessionID]() -> std::optional<bool> {
            if (!sessions_.isCurrentSession(QuelboResultsSurface::console, sessionID))
                return false;
            const auto state = sessions_.terminalState(QuelboResultsSurface::console);
            if (state->shellReady && state->lineEditorReady)
                return true;
            return std::nullopt;
        },
        QuelboPolling::readinessPauses, std::move(done));
}

void QuelboConsoleController::waitForStartTask(std::function<void()> next)
{
    QuelboPolling::waitUntil(
        this,
        [this]() -> std::optional<bool> {
            const auto &task = sessions_.terminalState(QuelboResultsSurface::console)->startTask;
            // A missing task counts as done, so a console that was started earlier does not block
            // the run. The check never yields false, which is why the callback ignores its
            // argument.
            if (!task || task->isFinished() || task->isCanceled())
                return true;
            return std::nullopt;
        },
        -1, [next = std::move(next)](bool) { next(); });
}

// Waits for the interpreter rather than the shell: bootstrapReady is the flag that variable
// commands require as well. It is tied to one session id, so a replacement console never satisfies
// a wait begun for its predecessor.
void QuelboConsoleController::waitForConsoleReady(const QString &sessionID, std::function<void(bool)> done)
{
    QuelboPolling::waitUntil(
        this,
        [this, sessionID]() -> std::optional<bool> {
            if (!sessions_.isCurrentSession(QuelboResultsSurface::console, sessionID))
                return false;
            if (sessions_.terminalState(QuelboResultsSurface::console)->bootstrapReady)
                return true;
            return std::nullopt;
        },
        QuelboPolling::readinessPauses, std::move(done));
}

// Carries a run through its waits, with one retry. For example, if session A does not become
// ready, session B is started and awaited; if B fails too, the status says so and the run is
// dropped.
void QuelboConsoleController::performConsoleRun(const QUrl &fileURL, const QuelboRunConfiguration &configuration)
{
    // Showing the surface comes first because that can itself start the console; the wait below
    // then covers that start.
    parts_.layoutModel.showResultsSurface(QuelboResultsSurface::console);
    const QPointer<QuelboConsoleController> self(this);
    waitForStartTask([self, fileURL, configuration] {
        if (!self)
            return;
        const auto first = self->terminals().session(QuelboResultsSurface::console);
        if (!first) {
            self->model_.setErrorMessage(QStringLiteral("The project Python Console could not be started."));
            return;
        }
        self->setConsoleStatus(QStringLiteral("Starting Python Console\u2026"));
        // Uses the controller without a check, so it must be called right after one, as both
        // callers do. For a session already found ready it checks again, which fails only if the
        // session was replaced in between.
        const auto writeOnceReady = [self, fileURL, configuration](const QString &sessionID) {
            self->waitForConsoleReady(sessionID, [self, fileURL, configuration](bool ready) {
                if (!self)
                    return;
                if (!ready) {
                    const auto state = self->sessions_.terminalState(QuelboResultsSurface::console);
                    state->suppressesCommandEcho = false;
                    self->setConsoleStatus(
                        QStringLiteral("Python Console did not become ready. Start a new console and try again."));
                    return;
                }
                self->writeConsoleCommand(fileURL, configuration);
            });
        };
        self->waitForConsoleReady(first->id, [self, writeOnceReady, first](bool ready) {
            if (!self)
                return;
            if (ready) {
                writeOnceReady(first->id);
                return;
            }
            // Retry once with a fresh session.
            self->setConsoleStatus(QStringLiteral("Retrying Python Console\u2026"));
            self->sessions_.startTerminalSession(QuelboResultsSurface::console, true, std::nullopt, std::nullopt);
            self->waitForStartTask([self, writeOnceReady] {
                if (!self)
                    return;
                // The session is looked up again because the restart gives it a new id; waiting on
                // the first id would end at once with false.
                const auto again = self->terminals().session(QuelboResultsSurface::console);
                if (!again) {
                    self->model_.setErrorMessage(QStringLiteral("The project Python Console could not be restarted."));
                    return;
                }
                writeOnceReady(again->id);
            });
        });
    });
}

void QuelboConsoleController::writeConsoleCommand(const QUrl &fileURL, const QuelboRunConfiguration &configuration)
{
    // Looked up once more, since the session may have ended by the time the wait reports; without
    // one the run is dropped silently.
    const auto session = terminals().session(QuelboResultsSurface::console);
    if (!session)
        return;
    const QByteArray command =
        QuelboConsoleProtocol::runCommand(QuelboConsoleProtocol::runRequest(fileURL, configuration, model_.projectURL()));
    const auto state = sessions_.terminalState(QuelboResultsSurface::console);
    state->pendingFileURL = QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(fileURL));
    // Set before the command is queued, so that from here on further runs, variable refreshes and
    // edits are turned away instead of being typed into the running program.
    state->executionRunning = true;
    sessions_.bumpTerminalRevision();
    state->suppressesCommandEcho = true;
    setConsoleStatus(QStringLiteral("Running ") + fileURL.fileName()
                     + QStringLiteral("\u2026 Variables update before interactive input."));
    sessions_.enqueueTerminalWrite(command, session->id, QuelboResultsSurface::console);
}

bool QuelboConsoleController::isPythonConsoleRunning() const
{
    return terminals().isRunning(QuelboResultsSurface::console);
}

void QuelboConsoleController::stopPythonConsole()
{
    if (!terminals().session(QuelboResultsSurface::console) && !terminals().isRunning(QuelboResultsSurface::console))
        return;
    sessions_.stopTerminalSession(QuelboResultsSurface::console);
    // Keeps the closing note on a line of its own: output ending in "x = 1" gets a line break
    // first, output that already ends in one does not. Empty output gets the break too, as it does
    // not end with one.
    const bool endsWithBreak = terminals().output(QuelboResultsSurface::console).endsWith(u'\n');
    terminals().appendOutput((endsWithBreak ? QString() : QStringLiteral("\n")) + QStringLiteral("Python Console stopped.\n"),
                             QuelboResultsSurface::console);
    setConsoleStatus(QStringLiteral("Start a new Python Console to inspect variables."));
}

void QuelboConsoleController::refreshConsoleVariables()
{
    const auto state = sessions_.terminalState(QuelboResultsSurface::console);
    // A console refused for trust has no session either; it says why.
    if (!state->session && state->inputRefusal.isEmpty()) {
        setConsoleStatus(QStringLiteral("Start Python Console before refreshing variables."));
        return;
    }
    if (!mayRunInFolder())
        return;
    // Reached without a session when a refused console's folder has been trusted since; the
    // earlier check let it through because of the refusal text.
    if (!state->session || !state->bootstrapReady) {
        setConsoleStatus(QStringLiteral("Start Python Console before refreshing variables."));
        return;
    }
    if (state->executionRunning) {
        setConsoleStatus(QStringLiteral("Variables are available after the current console run finishes."));
        return;
    }
    setConsoleStatus(QStringLiteral("Refreshing variables\u2026"));
    state->suppressesCommandEcho = true;
    // Both flags are set before the command is queued, so they already apply when its output
    // arrives.
    state->quietCommandPending = true;
    sessions_.enqueueTerminalWrite(QuelboConsoleProtocol::variablesCommand(), state->session->id, QuelboResultsSurface::console);
}

void QuelboConsoleController::setConsoleVariable(const QuelboConsoleVariable &variable, const QString &expression)
{
    static const QStringList callableTypes = {QStringLiteral("function"), QStringLiteral("builtin_function_or_method"),
                                              QStringLiteral("method")};
    // Locals, functions, methods, classes and modules are not edited; such a request returns
    // without touching the status. A variable of type "method", for instance, stops here even when
    // its category is not "function".
    if (variable.scope == QStringLiteral("local") || variable.category == QStringLiteral("function")
        || callableTypes.contains(variable.type) || variable.isClassOrModule())
        return;
    const auto state = sessions_.terminalState(QuelboResultsSurface::console);
    // The session check precedes the trust check, so an edit without a ready console gives a hint
    // and does not ask for trust.
    if (!state->session || !state->bootstrapReady) {
        setConsoleStatus(QStringLiteral("Start Python Console before editing variables."));
        return;
    }
    if (!mayRunInFolder())
        return;
    if (state->executionRunning) {
        setConsoleStatus(QStringLiteral("Finish the current console run before editing global values."));
        return;
    }
    setConsoleStatus(QStringLiteral("Updating ") + variable.name + QStringLiteral("\u2026"));
    state->suppressesCommandEcho = true;
    state->quietCommandPending = true;
    sessions_.enqueueTerminalWrite(QuelboConsoleProtocol::setVariableCommand(variable.name, expression), state->session->id,
                         QuelboResultsSurface::console);
}
