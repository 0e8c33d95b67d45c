/*
 * Runs the shells of the terminal, console and debug surfaces through asynchronous calls to the
 * Helper, with results coming back to this object as continuations. A start opens a shell, stores
 * its session in the surface's shared state, begins the read loop and then either ends or hands
 * over to the surface's launcher, which types a program into the shell. Output flows from the read
 * loop through a per-surface filter into the terminals model, while keys gather in a pending
 * buffer that one write loop empties. Because a reply can arrive after a stop or restart,
 * continuations compare the session ID or the start's generation with the state before they act on
 * it. A start, a stop and the loss of a session therefore renew the generation.
 */
#include "QuelboTerminalSessions.h"

#include "QuelboConsoleOutputFilter.h"
#include "QuelboPolling.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFutureInterface>
#include <QStringDecoder>
#include <QTimer>

namespace {

// The task is reported as started at once, so its future counts as running from the moment it is
// stored in a state. It is shared because the continuations of one operation hold copies, and
// whichever of them ends the operation must call reportFinished.
std::shared_ptr<QFutureInterface<void>> newTask()
{
    auto task = std::make_shared<QFutureInterface<void>>();
    task->reportStarted();
    return task;
}

// Guards startTerminalSession: a start asked for any other surface is ignored without a message.
bool isTerminalSurface(QuelboResultsSurface surface)
{
    return surface == QuelboResultsSurface::debug || surface == QuelboResultsSurface::terminal
        || surface == QuelboResultsSurface::console;
}

// JSON strings cannot carry arbitrary bytes, so the input travels as Base64: the keys "ls\r"
// become "bHMN", and a lone 0x03 becomes "Aw==".
QJsonObject writeBody(const QString &sessionID, const QByteArray &bytes)
{
    return {{QStringLiteral("sessionID"), sessionID}, {QStringLiteral("input"), QString::fromLatin1(bytes.toBase64())}};
}

// Counted from each size change, not from the first: changes at 0, 40 and 80 ms lead to one
// request at about 180 ms.
constexpr int resizeSettleMilliseconds = 100;

// "Python 3.11.2 (/p/.venv/bin/python)": the interpreter a program in the shell runs with.
QString interpreterLine(const QuelboHelperEnvironmentClient::ProjectEnvironment &environment)
{
    // The Helper gives the bare version number ("3.11.2").
    QString version = environment.pythonVersion.value_or(QString()).trimmed();
    // "3.11.2" becomes "Python 3.11.2". A missing version leaves "Python " with nothing after it,
    // which the trim reduces to "Python".
    if (!version.startsWith(QLatin1String("Python")))
        version = (QStringLiteral("Python ") + version).trimmed();
    // The bundled runtime is named by a label in place of its path.
    if (environment.bundledRuntime.value_or(false))
        return version + QStringLiteral(" (Embedded runtime)");
    return environment.pythonExecutable.isEmpty() ? version
                                                  : version + QStringLiteral(" (") + environment.pythonExecutable + u')';
}

// The promise made here is kept by sendTerminalInput, which reconnects on Return while
// offersNewSession is set.
const QString sessionEndedText = QStringLiteral("The terminal session ended. Press Return to start a new one.\n");

} // namespace

// The model is held by reference and must outlive this object. The configured execution is kept as
// a function, so each start that needs it asks for the current one.
QuelboTerminalSessions::QuelboTerminalSessions(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, ConfiguredExecution configuredExecution,
                                               QObject *parent)
    : QObject(parent), model_(model), parts_(parts), configuredExecution_(std::move(configuredExecution))
{
    // From here on the terminals model can call this object's start and stop through the driver
    // interface.
    parts.terminalsModel.setSessionDriver(this);
}

// Callers take the address of this client for their background lambdas, so those lambdas need not
// touch this object from another thread.
QuelboHelperClient &QuelboTerminalSessions::client() const
{
    return parts_.project.helperClient();
}

QuelboTerminalsModel &QuelboTerminalSessions::terminals() const
{
    return parts_.terminalsModel;
}

// The state is shared, so a continuation may still hold it after its session has been replaced.
// Holding it proves nothing about the session: compare the session ID or the generation as well.
std::shared_ptr<QuelboTerminalModeState> QuelboTerminalSessions::terminalState(QuelboResultsSurface surface) const
{
    return terminals().driverState(surface, {});
}

void QuelboTerminalSessions::bumpTerminalRevision()
{
    // Appending nothing still counts as a change of the states.
    terminals().bumpRevision({});
}

// Tells a late reply from a current one: once session "a" has been replaced by "b", or ended with
// no successor, the answer for "a" is false.
bool QuelboTerminalSessions::isCurrentSession(QuelboResultsSurface surface, const QString &sessionID) const
{
    const auto session = terminals().session(surface);
    return session && session->id == sessionID;
}

// The lambda captures the client and a copy of the ID but not this object, and the outcome is
// dropped, so nobody waits for the shell to close.
void QuelboTerminalSessions::closeSessionInBackground(const QString &sessionID)
{
    QuelboHelperClient *helper = &client();
    (void)helper->async([helper, sessionID] { helper->terminals().close(sessionID); });
}

// A plain start, not a restart: a surface that has a session or a start under way is left as it
// is.
void QuelboTerminalSessions::startTerminalSession(QuelboResultsSurface surface)
{
    startTerminalSession(surface, false, std::nullopt, std::nullopt);
}

// Checks the preconditions, resets the surface's state, asks for a refusal, then opens the shell
// asynchronously. The early exits for a missing Helper or a missing debug script come before the
// reset, so they leave an existing session in place and replace only the shown text and the
// running flag.
void QuelboTerminalSessions::startTerminalSession(QuelboResultsSurface surface, bool restart,
                                                  const std::optional<QuelboConfiguredExecution> &given,
                                                  const std::optional<QString> &prefix)
{
    if (!isTerminalSurface(surface))
        return;
    const auto state = terminalState(surface);
    const QString title = QuelboResultsSurfaces::title(surface);
    if (!model_.helper().helperAvailable) {
        state->output = QStringLiteral("Quelbo Helper is required to start ") + title + QStringLiteral(".\n");
        state->isRunning = false;
        bumpTerminalRevision();
        return;
    }
    auto execution = given;
    // The plain terminal does not follow the run configuration: with no execution given it opens
    // in the project directory.
    if (!execution && surface != QuelboResultsSurface::terminal)
        execution = configuredExecution_();
    // Debug needs a script, so it stops here. A console without an execution goes on and starts in
    // the project directory.
    if (surface == QuelboResultsSurface::debug && !execution) {
        state->output = QStringLiteral("Choose a Python script in the active run configuration before starting Debug.\n");
        state->isRunning = false;
        bumpTerminalRevision();
        return;
    }
    std::optional<QString> oldID;
    // startTask covers the time before the Helper has answered, when there is no session yet;
    // without it two quick starts would open two shells. A restart passes this check, and with no
    // session to replace it has no old ID to close.
    if (!restart) {
        if (state->session || state->startTask)
            return;
    } else if (state->session) {
        oldID = state->session->id;
    }

    // The old session's ID was copied above because the reset below discards it. Pending keys go
    // too, since they were typed for the old shell and must not reach the new one.
    state->cancelTasks();
    state->pendingInput.clear();
    state->session.reset();
    state->offersNewSession = false;
    if (oldID)
        terminals().noteSessionClosed(*oldID, {});
    // The cursor is a position in one session's output, so a new session has to be read from 0.
    // The parser tail and the console fields likewise hold remains of the old output.
    state->cursor = 0;
    state->size = {};
    state->debugParserTail.clear();
    state->resetConsoleSession();
    // Cleared before the refusal is asked again, so an earlier reason blocks input only until a
    // start is allowed.
    state->inputRefusal.clear();
    if (const auto refusal = startRefusals_.constFind(surface); refusal != startRefusals_.cend()) {
        if (const std::optional<QString> reason = (*refusal)()) {
            // A refused start also renews the generation. An earlier start still waiting for its
            // shell then finds its token outdated and closes that shell when it arrives.
            state->startGeneration = QUuid::createUuid();
            if (oldID)
                closeSessionInBackground(*oldID);
            // While this text is not empty, sendTerminalInput drops the keys for the surface.
            state->inputRefusal = *reason;
            state->output.clear();
            state->isRunning = false;
            bumpTerminalRevision();
            return;
        }
    }
    const QString starting = QStringLiteral("Starting ") + title + QStringLiteral("\u2026\n");
    // With the prefix "Run main.py" the terminal shows that line and then "Starting …". This text
    // is provisional: once the shell is open the output is replaced, and the prefix is written
    // again as part of the header.
    state->output = prefix ? *prefix + u'\n' + starting : starting;
    state->isRunning = true;
    if (surface == QuelboResultsSurface::debug)
        parts_.runModel.setDebugLocation(std::nullopt);
    if (surface == QuelboResultsSurface::console)
        state->variablesStatus = QStringLiteral("Run the configured Python file to inspect its globals.");
    bumpTerminalRevision();

    // The token identifies this start. If start A holds token a and start B then stores b, A's
    // reply sees b in the state and closes its own shell instead of taking over the surface.
    const QUuid token = QUuid::createUuid();
    state->startGeneration = token;
    if (oldID)
        closeSessionInBackground(*oldID);
    // Stored before the request goes out, so that a plain start arriving in the meantime returns
    // early.
    const Task task = newTask();
    state->startTask = task->future();

    const QUrl project = model_.projectURL();
    const std::optional<QUrl> directory = execution ? std::optional(execution->workingDirectoryURL) : std::optional(project);
    // Only the plain terminal gets a login shell; the console and debug shells are there to run a
    // program.
    const bool loginShell = surface == QuelboResultsSurface::terminal;
    QuelboHelperClient *helper = &client();
    const QPointer<QuelboTerminalSessions> self(this);
    QuelboFuture::then(
        helper->async([helper, project, directory, loginShell] { return helper->terminals().start(project, directory, QuelboTerminalModeState::initialSize.columns,
                                                                                QuelboTerminalModeState::initialSize.rows, loginShell); }),
        this, [self, surface, state, token, task, execution, prefix, helper](
                        const QuelboHelperClient::Result<QuelboHelperTerminalClient::TerminalSession> &started) {
            // The window's sessions are gone but the Helper has opened a shell. No state will ever
            // refer to it, so it is closed here directly through the client.
            if (!self) {
                if (started)
                    (void)helper->async([helper, id = started->id] { helper->terminals().close(id); });
                task->reportFinished();
                return;
            }
            if (!started) {
                self->failStart(surface, state, token, quelboExternalHelperErrorMessage(started.error()));
                task->reportFinished();
                return;
            }
            if (task->isCanceled() || state->startGeneration != token) {
                // A later start or a stop replaced this one.
                self->closeSessionInBackground(started->id);
                task->reportFinished();
                return;
            }
            // The session must be in the state before the read loop starts: readNext compares its
            // ID with the state and would otherwise close the new shell at once.
            state->session = *started;
            // The shell was opened with this size, so a later resize to the same size sends
            // nothing.
            state->size = QuelboTerminalModeState::initialSize;
            self->terminals().noteSessionOpened(started->id, {});
            QStringList header;
            if (prefix && !prefix->isEmpty())
                header << *prefix;
            // A surface that runs a program in the shell (the Python Console,
            // pdb) names that program's interpreter once it is known, not the
            // shell nobody types at.
            if (!self->launchers_.contains(surface))
                header << started->shell + QStringLiteral(" \u00B7 ") + started->workingDirectory;
            // Replaces the provisional "Starting" text. For a surface with a launcher and no
            // prefix the output begins empty.
            state->output = header.isEmpty() ? QString() : header.join(u'\n') + u'\n';
            self->bumpTerminalRevision();
            // Reading begins before the launcher runs and does not depend on it, so the program's
            // output is fetched while the launch is still being completed.
            self->startTerminalReadLoop(started->id, surface);
            // The console's bootstrap or pdb is typed into the new shell; the
            // debug surface never starts without an execution to debug.
            if (const auto launcher = self->launchers_.constFind(surface); launcher != self->launchers_.cend()) {
                (*launcher)(QuelboShellStart{surface, state, started->id, token, execution, task});
                // The task is deliberately left unfinished. startTask also stays set until the
                // launcher ends the start, which keeps plain starts out while the program is being
                // typed in.
                return;
            }
            self->finishStart(state, token);
            task->reportFinished();
        });
}

// Shows the message and marks the surface as not running. startTask is released only while the
// token is current, because a later start has stored its own task there. Callers still have to
// finish their task themselves.
void QuelboTerminalSessions::failStart(QuelboResultsSurface surface, const std::shared_ptr<QuelboTerminalModeState> &state,
                                       const QUuid &token, const QString &message)
{
    state->isRunning = false;
    bumpTerminalRevision();
    terminals().appendOutput(message + u'\n', surface);
    if (state->startGeneration == token)
        state->startTask.reset();
}

// Counterpart of failStart for a start that succeeded. With an outdated token it does nothing, so
// the startTask of a later start survives.
void QuelboTerminalSessions::finishStart(const std::shared_ptr<QuelboTerminalModeState> &state, const QUuid &token)
{
    if (state->startGeneration == token)
        state->startTask.reset();
}

// Writes one line for each name; an empty list leaves the output untouched.
void QuelboTerminalSessions::noteSkippedNames(const QStringList &names, QuelboResultsSurface surface)
{
    for (const QString &name : names)
        terminals().appendOutput(
            QStringLiteral("Skipped the environment variable \u201C%1\u201D: it is not a valid variable name.\n").arg(name), surface);
}

// One launcher per surface, and a second call replaces the first. It is looked up when the shell
// has opened, not when the start was asked for. Its presence also drops the shell line from the
// header.
void QuelboTerminalSessions::setShellLauncher(QuelboResultsSurface surface, ShellLauncher launcher)
{
    launchers_.insert(surface, std::move(launcher));
}

// Asked after the checks for the Helper, a debug script and an existing session, so a start that
// ends at one of those never reaches it.
void QuelboTerminalSessions::setStartRefusal(QuelboResultsSurface surface, StartRefusal refusal)
{
    startRefusals_.insert(surface, std::move(refusal));
}

// Three steps in sequence: read the project's environment, have launchBytes build the input for
// its interpreter, write that input to the shell. Each way out, failed or not, goes through
// failStart or finishStart and then finishes the start's task.
void QuelboTerminalSessions::launchInShell(const QuelboShellStart &start, LaunchBytes launchBytes)
{
    const QuelboResultsSurface surface = start.surface;
    const auto state = start.state;
    const QString sessionID = start.sessionID;
    const QUuid token = start.token;
    const Task task = start.task;
    QuelboHelperClient *helper = &client();
    const QUrl project = model_.projectURL();
    // Read here, before the background call, so the lambda carries a plain value and leaves the
    // project store alone.
    const auto custom = parts_.project.projectStore().validatedCustomInterpreterPath();
    const QPointer<QuelboTerminalSessions> self(this);
    QuelboFuture::then(
        helper->async([helper, project, custom] { return helper->environment().projectEnvironment(project, false, custom); }), this,
        [self, surface, state, sessionID, token, task, helper, launchBytes](
            const QuelboHelperClient::Result<QuelboHelperEnvironmentClient::ProjectEnvironment> &environment) {
            if (!environment) {
                self->failStart(surface, state, token, quelboExternalHelperErrorMessage(environment.error()));
                task->reportFinished();
                return;
            }
            // The session may have ended while the environment was being read; then there is no
            // working directory to show and the line is left out.
            if (state->session)
                self->terminals().appendOutput(interpreterLine(*environment) + QStringLiteral(" \u00B7 ")
                                                   + state->session->workingDirectory + u'\n',
                                               surface);
            // The extra variables are passed on just for the bundled runtime. For another
            // interpreter the launcher receives an empty map, even if the environment lists some.
            const auto bytes = launchBytes(environment->pythonExecutable,
                                           environment->bundledRuntime.value_or(false)
                                               ? environment->runEnvironmentVariables.value_or(QMap<QString, QString>{})
                                               : QMap<QString, QString>{});
            // The error is already a text for the user and is shown as it stands. Nothing has been
            // written to the shell at this point.
            if (!bytes) {
                self->failStart(surface, state, token, bytes.error());
                task->reportFinished();
                return;
            }
            // The launch goes straight to the shell, ahead of the write queue.
            QuelboFuture::then(
                helper->async([helper, sessionID, bytes = *bytes] {
                    return helper->terminals().request(QStringLiteral("v1/terminal/write"), writeBody(sessionID, bytes));
                }),
                self.get(), [self, surface, state, token, task](const QuelboHelperClient::Result<QJsonObject> &written) {
                    if (!written)
                        self->failStart(surface, state, token, quelboExternalHelperErrorMessage(written.error()));
                    else
                        self->finishStart(state, token);
                    task->reportFinished();
                });
        });
}

// ---- The read loop ------------------------------------------------------------------

void QuelboTerminalSessions::startTerminalReadLoop(const QString &sessionID, QuelboResultsSurface surface)
{
    // One task spans the whole loop, not a single read, and its future in the state is what lets
    // the loop be cancelled.
    const Task task = newTask();
    terminalState(surface)->readTask = task->future();
    readNext(sessionID, surface, task);
}

// One turn of the loop. The next read is issued from the reply to the last, so two reads of a loop
// are never out together. The loop ends when it is cancelled, when the session is no longer
// current, when a read fails or when the shell stops running.
void QuelboTerminalSessions::readNext(const QString &sessionID, QuelboResultsSurface surface, Task task)
{
    if (task->isCanceled()) {
        task->reportFinished();
        return;
    }
    if (!isCurrentSession(surface, sessionID)) {
        closeSessionInBackground(sessionID);
        task->reportFinished();
        return;
    }
    // The position comes from the previous reply and is not counted here, so the Helper decides
    // where the next read continues.
    const qint64 cursor = terminalState(surface)->cursor;
    QuelboHelperClient *helper = &client();
    const QPointer<QuelboTerminalSessions> self(this);
    QuelboFuture::then(
        helper->async([helper, sessionID, cursor] { return helper->terminals().read(sessionID, cursor); }),
        this, [self, sessionID, surface, task, helper](const QuelboHelperClient::Result<QuelboHelperTerminalClient::TerminalOutput> &reply) {
            if (!self) {
                (void)helper->async([helper, sessionID] { helper->terminals().close(sessionID); });
                task->reportFinished();
                return;
            }
            if (!reply) {
                // After a cancellation the failure concerns a session the surface has already
                // given up, so it is not reported.
                if (!task->isCanceled())
                    self->endLostSession(surface, sessionID, quelboExternalHelperErrorMessage(reply.error()));
                task->reportFinished();
                return;
            }
            // Checked again because the session can change while the read is out. Without this,
            // the old shell's last output and cursor would land in the new session's state.
            if (!self->isCurrentSession(surface, sessionID)) {
                self->closeSessionInBackground(sessionID);
                task->reportFinished();
                return;
            }
            const auto state = self->terminalState(surface);
            state->cursor = reply->cursor;
            self->handleTerminalChunk(*reply, surface);
            state->isRunning = reply->running;
            self->bumpTerminalRevision();
            // The loop ends but the session stays in the state. A plain start therefore still
            // returns early, while a restart replaces the ended shell.
            if (!reply->running) {
                task->reportFinished();
                return;
            }
            // Data suggests that more is waiting, so the next read follows at once and a long
            // output drains quickly. An empty reply waits first, which keeps an idle shell from
            // being polled without pause.
            if (reply->data.isEmpty())
                QTimer::singleShot(QuelboPolling::pauseMilliseconds, self.get(), [self, sessionID, surface, task] { self->readNext(sessionID, surface, task); });
            else
                self->readNext(sessionID, surface, task);
        });
}

void QuelboTerminalSessions::handleTerminalChunk(const QuelboHelperWire::TerminalOutput &reply, QuelboResultsSurface surface)
{
    // An empty reply is the usual answer of an idle shell and need not pass through the filters.
    if (reply.data.isEmpty())
        return;
    // Each reply is decoded on its own; a split character shows as U+FFFD.
    const QString text = QString::fromUtf8(reply.data);
    const auto state = terminalState(surface);
    if (surface == QuelboResultsSurface::console) {
        const auto filtered = QuelboConsoleOutputFilter::filterConsoleOutput(*state, text);
        // The filter also updates the console's state, which can change even when it leaves
        // nothing to show, so that change is announced separately from the text.
        if (filtered.stateChanged)
            bumpTerminalRevision();
        terminals().appendOutput(filtered.shown, surface);
    } else if (surface == QuelboResultsSurface::debug) {
        terminals().appendOutput(QuelboConsoleOutputFilter::filterDebugOutput(*state, text).shown, surface);
    } else {
        terminals().appendOutput(text, surface);
    }
    if (surface == QuelboResultsSurface::debug) {
        // The scan reads the unfiltered text, since the shown text may lack the parts the filter
        // removed. A chunk without a location keeps the previous one, and a repeated location does
        // not move the editor again.
        const auto location = QuelboConsoleOutputFilter::scanDebugLocation(*state, text, model_.projectURL());
        if (location && model_.run().debugLocation != location)
            parts_.runModel.followDebugger(location);
    }
}

// ---- Writing, resizing, interrupting --------------------------------------------------

void QuelboTerminalSessions::sendTerminalInput(const QByteArray &data, QuelboResultsSurface surface)
{
    // A refused surface takes no keys at all, not even the Return that would otherwise ask for a
    // new session.
    if (!terminalState(surface)->inputRefusal.isEmpty())
        return;
    if (const auto session = terminals().session(surface)) {
        enqueueTerminalWrite(data, session->id, surface);
        return;
    }
    // Without a session keys go nowhere; after a lost one, Return asks for a new one.
    const auto state = terminalState(surface);
    // Return arrives as a carriage return, so a lone "\n" does not count. The startTask check
    // makes a second Return during a reconnect harmless.
    if (state->offersNewSession && !state->startTask && data.contains('\r'))
        reconnect(surface);
}

// Acts only while the lost session is still the surface's own, so a late report about a replaced
// session changes nothing, and a second report about the same one adds no second notice.
void QuelboTerminalSessions::endLostSession(QuelboResultsSurface surface, const QString &sessionID, const QString &reason)
{
    const auto state = terminalState(surface);
    if (!state->session || state->session->id != sessionID)
        return;
    // A launch still in progress for this shell now holds an outdated token and can no longer
    // release the startTask of a later start.
    state->startGeneration = QUuid::createUuid();
    state->cancelTasks();
    state->pendingInput.clear();
    state->session.reset();
    terminals().noteSessionClosed(sessionID, {});
    state->isRunning = false;
    state->offersNewSession = true;
    bumpTerminalRevision();
    const QString &output = terminals().output(surface);
    // Puts the notice on a line of its own: after "abc" a line break is added, after "abc\n" or an
    // empty output none is.
    const QString lead = output.isEmpty() || output.endsWith(u'\n') ? QString() : QStringLiteral("\n");
    terminals().appendOutput(lead + reason + u'\n' + sessionEndedText, surface);
}

// Asks the Helper for its status before starting. The query occupies startTask and withdraws the
// offer, so further Returns do nothing until the answer is in.
void QuelboTerminalSessions::reconnect(QuelboResultsSurface surface)
{
    const auto state = terminalState(surface);
    state->offersNewSession = false;
    const Task task = newTask();
    state->startTask = task->future();
    // The Helper may be back without the window having heard of it: what the
    // window shows of the Helper is read again with the session's start.
    QuelboHelperClient *helper = &client();
    const QPointer<QuelboTerminalSessions> self(this);
    QuelboFuture::then(helper->async([helper] { return helper->status(); }), this,
                       [self, surface, state, task](const std::optional<QuelboHelperClient::HelperStatus> &status) {
        task->reportFinished();
        if (!self)
            return;
        state->startTask.reset();
        // No status at all counts the same as a Helper that is not connected.
        const bool available = status && status->isConnected();
        // Reported before the start below, because startTerminalSession consults the model's
        // helperAvailable first.
        self->parts_.helperStatus.reportStatus(available, status ? status->version : std::nullopt);
        if (!available) {
            // The offer is renewed, so the user can press Return as often as it takes.
            state->offersNewSession = true;
            self->terminals().appendOutput(
                QStringLiteral("Quelbo Helper is not running. Press Return to try again.\n"), surface);
            return;
        }
        self->startTerminalSession(surface, true, std::nullopt, std::nullopt);
        self->parts_.helperStatus.refreshDependentState();
    });
}

// Takes the ID of the session the data is meant for, and drops the data if the surface has moved
// on to another one.
void QuelboTerminalSessions::enqueueTerminalWrite(const QByteArray &data, const QString &sessionID,
                                                  QuelboResultsSurface surface)
{
    const auto state = terminalState(surface);
    if (data.isEmpty() || !state->session || state->session->id != sessionID)
        return;
    // A running write loop picks the new bytes up by itself. If "l" is on its way when "s" and
    // Return are typed, the next request carries "s\r".
    state->pendingInput += data;
    if (state->writeTask)
        return;
    const Task task = newTask();
    state->writeTask = task->future();
    writeNext(state, sessionID, surface, task);
}

// Sends the next batch and calls itself from the reply. With one request out at a time, keys reach
// the shell in the order they were typed.
void QuelboTerminalSessions::writeNext(std::shared_ptr<QuelboTerminalModeState> state, QString sessionID,
                                       QuelboResultsSurface surface, Task task)
{
    const auto end = [&state, &task] {
        state->writeTask.reset();
        task->reportFinished();
    };
    // An empty buffer ends the loop and releases writeTask; the next key then starts a new one.
    if (state->pendingInput.isEmpty() || task->isCanceled()) {
        end();
        return;
    }
    if (!state->session || state->session->id != sessionID) {
        state->pendingInput.clear();
        end();
        return;
    }
    // Everything queued so far travels in one request.
    const QByteArray chunk = std::exchange(state->pendingInput, {});
    QuelboHelperClient *helper = &client();
    const QPointer<QuelboTerminalSessions> self(this);
    QuelboFuture::then(
        helper->async([helper, sessionID, chunk] { return helper->terminals().request(QStringLiteral("v1/terminal/write"), writeBody(sessionID, chunk)); }),
        this, [self, state, sessionID, surface, task](const QuelboHelperClient::Result<QJsonObject> &written) {
            if (!self) {
                task->reportFinished();
                return;
            }
            // The failed batch is not put back and the loop ends here. The next key begins a new
            // loop and thereby a new attempt.
            if (!written) {
                // Once the shell has ended every key fails alike: the notice is
                // written once, not once a key.
                const QString notice = quelboExternalHelperErrorMessage(written.error()) + u'\n';
                if (!self->terminals().output(surface).endsWith(notice))
                    self->terminals().appendOutput(notice, surface);
                state->writeTask.reset();
                task->reportFinished();
                return;
            }
            self->writeNext(state, sessionID, surface, task);
        });
}

// Limits the size to 20–400 columns and 5–200 rows, so 10 by 300 becomes 20 by 200. The comparison
// uses the limited size: going from 15 to 10 columns is no change, as both count as 20.
void QuelboTerminalSessions::resizeTerminal(int columns, int rows, QuelboResultsSurface surface)
{
    const auto state = terminalState(surface);
    const QuelboTerminalModeState::Size size{std::clamp(columns, 20, 400), std::clamp(rows, 5, 200)};
    if (size == state->size || !state->session)
        return;
    // Recorded at once and not when sent, so the next change is compared with the size last asked
    // for.
    state->size = size;
    // The earlier timer still fires, but finds its task cancelled and sends nothing.
    if (state->resizeTask)
        state->resizeTask->cancel();
    const Task task = newTask();
    state->resizeTask = task->future();
    const QString sessionID = state->session->id;
    // A waiting timer holds the state weakly, so it does not keep the state of a discarded surface
    // alive.
    const std::weak_ptr<QuelboTerminalModeState> weakState = state;
    QuelboHelperClient *helper = &client();
    // Of a burst of size changes only the last one is sent.
    QTimer::singleShot(resizeSettleMilliseconds, this, [weakState, task, sessionID, size, helper] {
        const auto state = weakState.lock();
        // The session is compared again after the delay, since a size meant for the old shell must
        // not be sent once another has taken its place.
        if (task->isCanceled() || !state || !state->session || state->session->id != sessionID) {
            task->reportFinished();
            return;
        }
        (void)helper->async([helper, sessionID, size] { (void)helper->terminals().resize(sessionID, size.columns, size.rows); });
        if (!task->isCanceled())
            state->resizeTask.reset();
        task->reportFinished();
    });
}

// Bypasses the write queue, so an interrupt does not wait behind keys that are still pending.
// Without a session it does nothing.
void QuelboTerminalSessions::interruptTerminal(QuelboResultsSurface surface)
{
    const auto session = terminals().session(surface);
    if (!session)
        return;
    QuelboHelperClient *helper = &client();
    const QString id = session->id;
    (void)helper->async([helper, id] { (void)helper->terminals().interrupt(id); });
}

// ---- Stopping ----------------------------------------------------------------------------

void QuelboTerminalSessions::stopTerminalSession(QuelboResultsSurface surface)
{
    if (!terminals().contains(surface))
        return;
    // The ID is copied before the state is cleared, because the shell is closed last, after the
    // surface already shows the stop.
    const auto state = terminalState(surface);
    const std::optional<QString> sessionID = state->session ? std::optional(state->session->id) : std::nullopt;
    // If a start is still waiting for its shell, the new generation makes its reply close that
    // shell, so a stop also works before there is a session.
    state->startGeneration = QUuid::createUuid();
    state->cancelTasks();
    state->pendingInput.clear();
    state->session.reset();
    if (sessionID)
        terminals().noteSessionClosed(*sessionID, {});
    state->cursor = 0;
    state->isRunning = false;
    state->size = {};
    state->debugParserTail.clear();
    state->resetConsoleSession();
    if (surface == QuelboResultsSurface::debug)
        parts_.runModel.setDebugLocation(std::nullopt);
    if (surface == QuelboResultsSurface::console)
        state->variablesStatus = QStringLiteral("Run a Python file in this console to inspect its globals.");
    bumpTerminalRevision();

    // The debugger ends first, then the shell it ran in closes.
    QuelboHelperClient *helper = &client();
    // Captures the ID by value, since the state no longer has it. Without a session it does
    // nothing, but a stop on the debug surface still stops the debugger.
    const auto close = [helper, sessionID] {
        if (sessionID)
            (void)helper->async([helper, id = *sessionID] { helper->terminals().close(id); });
    };
    if (surface == QuelboResultsSurface::debug)
        QuelboFuture::then(parts_.debugger.stop(), this, close);
    else
        close();
}

// No execution is passed on, so a console or debug restart takes the configuration as it is now,
// not the one the old shell began with. Without a session this works as a first start.
void QuelboTerminalSessions::restartTerminalSession(QuelboResultsSurface surface)
{
    startTerminalSession(surface, true, std::nullopt, std::nullopt);
}
