// The visual debugger's session states: the launch and its handshake, the
// stop, the adapter's events, and the two ways a session ends.
#include "QuelboVisualDebugSession.h"
#include "QuelboWorkspaceRunLogging.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperDebugClient.h"
#include "apps/quelbo/runtime/QuelboPythonScripts.h"
#include "libs/utilities/QuelboExitStatus.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using StartPromise = std::shared_ptr<QPromise<QuelboVisualDebugSession::Result<void>>>;

void finish(const StartPromise &promise, const QuelboVisualDebugSession::Result<void> &result)
{
    promise->addResult(result);
    promise->finish();
}

} // namespace

QJsonObject QuelboVisualDebugSession::launchArguments(const Launch &launch)
{
    QJsonObject environment;
    for (auto it = launch.environment.cbegin(); it != launch.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    // The adapter runs with the toolchain's packages on its import path; the
    // program sees what a run sees, the project folder, unless the
    // configuration sets its own.
    QString importPath = environment.contains(QLatin1String("PYTHONPATH"))
                             ? environment.value(QLatin1String("PYTHONPATH")).toString()
                             : launch.projectURL.toLocalFile();
    // The bundled runtime finds even its standard library through it.
    if (!launch.interpreterImportPath.isEmpty())
        importPath += u':' + launch.interpreterImportPath.join(u':');
    // The folder that holds the adapter's debugpy, and what it imports.
    QString debuggerPackages = launch.debugpyPath;
    if (QFileInfo(debuggerPackages).fileName() == QLatin1String("debugpy"))
        debuggerPackages = QFileInfo(debuggerPackages).path();
    if (launch.startupFolder.isEmpty()) {
        // Without the start-up module the program imports the debugger's
        // modules from the import path.
        environment.insert(QStringLiteral("PYTHONPATH"),
                           debuggerPackages.isEmpty() ? importPath : debuggerPackages + u':' + importPath);
    } else {
        // The start-up module leads the path, as the start-up module of a
        // run does: it hands the program its input and finds the debugger's
        // own modules, none of the other packages beside them.
        environment.insert(QStringLiteral("PYTHONPATH"), launch.startupFolder + u':' + importPath);
        environment.insert(QStringLiteral("QUELBO_DEBUG_INPUT"), launch.inputPipe);
        if (!debuggerPackages.isEmpty())
            environment.insert(QStringLiteral("QUELBO_DEBUGGER_PACKAGES"), debuggerPackages);
    }
    // The adapter starts the program with frozen modules off; its children
    // start without, and would each print the debugger's warning about it.
    if (!environment.contains(QLatin1String("PYDEVD_DISABLE_FILE_VALIDATION")))
        environment.insert(QStringLiteral("PYDEVD_DISABLE_FILE_VALIDATION"), QStringLiteral("1"));
    const bool module = launch.moduleName && !launch.moduleName->isEmpty();
    QJsonObject arguments{{QStringLiteral("name"), module ? *launch.moduleName : launch.programURL.fileName()},
                          {QStringLiteral("type"), QStringLiteral("python")},
                          {QStringLiteral("request"), QStringLiteral("launch")},
                          {QStringLiteral("cwd"), launch.workingDirectoryURL.toLocalFile()},
                          {QStringLiteral("args"), QJsonArray::fromStringList(launch.arguments)},
                          {QStringLiteral("env"), environment},
                          {QStringLiteral("console"), QStringLiteral("internalConsole")},
                          {QStringLiteral("justMyCode"), true},
                          {QStringLiteral("stopOnEntry"), false},
                          // The program's child Python processes (a
                          // reloader's server, a worker) are debugged
                          // too, each through a session of its own. A
                          // Helper that cannot open those would leave
                          // each child waiting for one, and the program
                          // with it: they then run undebugged.
                          {QStringLiteral("subProcess"), launch.followsChildProcesses}};
    if (module)
        arguments.insert(QStringLiteral("module"), *launch.moduleName);
    else
        arguments.insert(QStringLiteral("program"), launch.programURL.toLocalFile());
    return arguments;
}

// ---- The program's input -----------------------------------------------------------------

bool QuelboVisualDebugSession::makeProgramInput(Launch &launch)
{
    closeProgramInput();
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        return false;
    // The program's input pipe and the debugger's modules (see the file).
    const auto source = QuelboPythonScripts::source(QStringLiteral("quelbo_debug_startup.py"));
    if (!source)
        return false;
    QFile module(folder->filePath(QStringLiteral("sitecustomize.py")));
    const QByteArray text = source->toUtf8();
    if (!module.open(QIODevice::WriteOnly) || module.write(text) != text.size())
        return false;
    module.close();
    const QString pipe = folder->filePath(QStringLiteral("input"));
    if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
        return false;
    launch.startupFolder = folder->path();
    launch.inputPipe = pipe;
    inputFolder_ = std::move(folder);
    return true;
}

void QuelboVisualDebugSession::closeProgramInput()
{
    if (inputWriter_ >= 0)
        ::close(inputWriter_);
    inputWriter_ = -1;
    inputFolder_.reset();
}

bool QuelboVisualDebugSession::acceptsProgramInput() const
{
    return inputFolder_ && hasVisualSession() && isSessionActive();
}

void QuelboVisualDebugSession::submitProgramInput(const QString &text)
{
    if (!acceptsProgramInput())
        return;
    if (inputWriter_ < 0)
        inputWriter_ = ::open(QFile::encodeName(inputFolder_->filePath(QStringLiteral("input"))).constData(),
                              O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const QByteArray line = text.toUtf8() + '\n';
    if (inputWriter_ < 0 || ::write(inputWriter_, line.constData(), size_t(line.size())) != line.size()) {
        appendConsoleOutput(QStringLiteral("The program could not be given its input.\n"));
        return;
    }
    appendConsoleOutput(text + u'\n');
}

QFuture<QuelboVisualDebugSession::Result<void>> QuelboVisualDebugSession::start(const Launch &launch)
{
    auto promise = std::make_shared<QPromise<Result<void>>>();
    promise->start();
    const auto future = promise->future();
    QuelboFuture::then(stop(), this, [this, given = launch, promise] {
        Launch launch = given;
        makeProgramInput(launch);
        const QUuid generation = QUuid::createUuid();
        sessionGeneration_ = generation;
        breakpoints_ = launch.breakpoints;
        temporaryBreakpointFile_.reset();
        prepareLaunch(launch.projectURL);

        QuelboHelperClient *client = client_;
        const QPointer<QuelboVisualDebugSession> self(this);
        QuelboFuture::whenFinished(
            client->async([client, launch] {
                return client->debug().startSession(launch.projectURL, launch.workingDirectoryURL,
                                                 launch.customInterpreterPath, launch.debugpyPath);
            }),
            QCoreApplication::instance(),
            [self, client, launch, generation, promise](
                const QFuture<QuelboHelperClient::Result<QuelboHelperWire::DebugSessionStart>> &finished) {
                const auto started = finished.result();
                if (!self || self->sessionGeneration_ != generation) {
                    // Overtaken (or the window went): the session is not ours to keep.
                    if (started)
                        (void)client->async([client, id = started->sessionID] { client->debug().closeSession(id); });
                    finish(promise, std::unexpected(QuelboDebugSessionError::cancelled()));
                    return;
                }
                if (!started) {
                    self->failStart(generation, promise, QuelboDebugSessionError::helper(started.error()));
                    return;
                }
                self->sessionID_ = started->sessionID;
                self->teardownSessionID_ = started->sessionID;
                self->processes_.emplace(started->sessionID, Process{});
                self->setHasVisualSession(true);
                // Reading starts before "initialize" so its answer meets a running loop.
                self->startReader(started->sessionID);
                Launch launching = launch;
                launching.followsChildProcesses = started->attachesChildProcesses;
                self->continueStart(launching, generation, promise);
            });
    });
    return future;
}

void QuelboVisualDebugSession::prepareLaunch(const QUrl &projectURL)
{
    projectURL_ = projectURL;
    setHasVisualSession(false);
    processes_.clear();
    shownStop_.reset();
    temporaryBreakpointProcess_.reset();
    errorFrames_.reset();
    clearConsoleOutput();
    setFrames({});
    setVariables({});
    setSelectedFrame(std::nullopt);
    setStoppedThreadID(std::nullopt);
    setState(State::starting(), QStringLiteral("Starting visual debugger\u2026"));
    if (onLocationChange)
        onLocationChange(std::nullopt);
}

QJsonObject QuelboVisualDebugSession::initializeArguments()
{
    return {{QStringLiteral("adapterID"), QStringLiteral("quelbo")},
            {QStringLiteral("clientID"), QStringLiteral("quelbo-macos")},
            {QStringLiteral("clientName"), QStringLiteral("Quelbo")},
            {QStringLiteral("pathFormat"), QStringLiteral("path")},
            {QStringLiteral("linesStartAt1"), true},
            {QStringLiteral("columnsStartAt1"), true},
            {QStringLiteral("supportsVariableType"), true},
            {QStringLiteral("supportsVariablePaging"), true},
            {QStringLiteral("supportsRunInTerminalRequest"), false}};
}

void QuelboVisualDebugSession::continueStart(const Launch &launch, QUuid generation, StartPromise promise)
{
    if (!sessionID_) {
        failStart(generation, promise, QuelboDebugSessionError::unavailable());
        return;
    }
    const QString program = *sessionID_;
    QuelboFuture::then(requestTo(program, QStringLiteral("initialize"), initializeArguments(), requestTimeout_), this,
                       [this, program, launch, generation, promise](const Result<QJsonObject> &initialized) {
        if (!initialized) {
            failStart(generation, promise, initialized.error());
            return;
        }
        const QString name = launch.moduleName ? *launch.moduleName : launch.programURL.fileName();
        const QJsonObject arguments = launchArguments(launch);
        // The adapter answers "launch" only after the configuration is done.
        QuelboFuture::then(sendTo(program, QStringLiteral("launch"), arguments), this,
                           [this, program, launch, generation, promise, name](const Result<void> &sent) {
            if (!sent) {
                failStart(generation, promise, sent.error());
                return;
            }
            waitForInitialized(program, initializedPauses_, [this, program, launch, generation, promise, name](const Result<void> &ready) {
                if (!ready) {
                    failStart(generation, promise, ready.error());
                    return;
                }
                QuelboFuture::then(sendAllBreakpoints(program, launch.breakpoints), this,
                                   [this, program, generation, promise, name](const Result<void> &breakpoints) {
                    if (!breakpoints) {
                        failStart(generation, promise, breakpoints.error());
                        return;
                    }
                    QuelboFuture::then(requestTo(program, QStringLiteral("configurationDone"), {}, requestTimeout_), this,
                                       [this, generation, promise, name](const Result<QJsonObject> &configured) {
                        if (!configured) {
                            failStart(generation, promise, configured.error());
                            return;
                        }
                        if (sessionGeneration_ != generation) {
                            failStart(generation, promise, QuelboDebugSessionError::cancelled());
                            return;
                        }
                        // A stop on the program's first lines may already have
                        // been applied: only a start still starting runs now.
                        if (state().kind == State::Kind::starting)
                            setState(State::running(), QStringLiteral("Running \u00B7 ") + name);
                        finish(promise, {});
                    });
                });
            });
        });
    });
}

void QuelboVisualDebugSession::waitForInitialized(const QString &sessionID, int pausesLeft, std::function<void(Result<void>)> done)
{
    const Process *debugged = process(sessionID);
    if (!debugged) {
        done(std::unexpected(QuelboDebugSessionError::unavailable()));
        return;
    }
    if (debugged->initialized) {
        done({});
        return;
    }
    if (pausesLeft == 0) {
        done(std::unexpected(QuelboDebugSessionError::timedOut(QStringLiteral("debugger initialization"))));
        return;
    }
    QTimer::singleShot(initializedPauseMilliseconds_, this, [this, sessionID, pausesLeft, done = std::move(done)]() mutable {
        waitForInitialized(sessionID, pausesLeft - 1, std::move(done));
    });
}

void QuelboVisualDebugSession::failStart(QUuid generation, StartPromise promise, const QuelboDebugSessionError &error)
{
    if (sessionGeneration_ != generation) {
        // A stop or a newer start took over; the model is theirs.
        finish(promise, std::unexpected(error));
        return;
    }
    QuelboFuture::whenFinished(tearDownSession(), this, [this, generation, promise, error](const QFuture<void> &) {
        if (sessionGeneration_ == generation) {
            const QString description = quelboDebugSessionErrorMessage(error);
            setHasVisualSession(false);
            setState(State::failed(description), description);
        }
        finish(promise, std::unexpected(error));
    });
}

QFuture<void> QuelboVisualDebugSession::stop()
{
    sessionGeneration_ = QUuid::createUuid();
    const bool attached = sessionID_.has_value();
    // The adapter ends the program it was told to end with some code of its
    // own; the session then ends as stopped, not with that code.
    stoppedSessionID_ = sessionID_;
    QFuture<void> disconnected = QtFuture::makeReadyFuture();
    if (attached && isSessionActive()) {
        // The program's session: the adapter ends the program and every
        // child process it debugs. Its answer is not awaited, and a failed
        // write does not stop the tear-down.
        disconnected = QuelboFuture::whenFinished(sendTo(*sessionID_, QStringLiteral("disconnect"),
                                                         {{QStringLiteral("terminateDebuggee"), true}}),
                                                  this, [](const QFuture<Result<void>> &) {});
    }
    const auto tornDown = std::make_shared<QPromise<void>>();
    tornDown->start();
    const QFuture<void> result = tornDown->future();
    QuelboFuture::whenFinished(disconnected, this, [this, attached, tornDown](const QFuture<void> &) {
        // How it ended is published before the session's panes go, so
        // whoever keeps the transcript then reads the end, not the last
        // running state.
        if (attached)
            setState(State::finished(std::nullopt), QStringLiteral("Debugger stopped"));
        else if (state().kind != State::Kind::failed)
            setState(State::idle(), QStringLiteral("Debugger ready"));
        clearPausedState();
        QuelboFuture::whenFinished(tearDownSession(), this, [this, tornDown](const QFuture<void> &) {
            closeProgramInput();
            tornDown->finish();
        });
    });
    return result;
}

void QuelboVisualDebugSession::handleEvent(const QString &sessionID, const QString &event, const QJsonObject &body)
{
    Process *debugged = process(sessionID);
    if (!debugged)
        return;
    if (event == QLatin1String("initialized")) {
        debugged->initialized = true;
    } else if (event == QLatin1String("stopped")) {
        const QJsonValue description = body.value(QLatin1String("description"));
        const QJsonValue reason = body.value(QLatin1String("reason"));
        debugged->stopReason = description.isString() ? description.toString()
                               : reason.isString()    ? reason.toString()
                                                      : QStringLiteral("paused");
        debugged->stoppedThread = QuelboJson::integer<qint64>(body.value(QLatin1String("threadId")));
        showStop(sessionID);
    } else if (event == QLatin1String("continued")) {
        resumeProcess(sessionID);
    } else if (event == QLatin1String("process")) {
        if (const auto id = QuelboJson::integer<qint64>(body.value(QLatin1String("systemProcessId"))))
            debugged->processID = id;
    } else if (event == QLatin1String("debugpyAttach")) {
        attachChild(sessionID, body);
    } else if (event == QLatin1String("output")) {
        // Telemetry is the adapter talking to its client ("ptvsd", "debugpy"),
        // never meant for the user's eyes.
        const QJsonValue output = body.value(QLatin1String("output"));
        const QString category = body.value(QLatin1String("category")).toString();
        if (!output.isString() || category == QLatin1String("telemetry"))
            return;
        if (category == QLatin1String("stderr"))
            appendConsoleOutput(errorFrames_.take(output.toString()));
        else
            appendConsoleOutput(output.toString());
    } else if (debugged->child) {
        // A child's end is not the program's: its "terminated" follows its "exited".
        if (event == QLatin1String("terminated"))
            endChild(sessionID);
    } else if (event == QLatin1String("exited")) {
        const QJsonValue code = body.value(QLatin1String("exitCode"));
        finishSession(code.isDouble() ? std::optional<qint32>(qint32(code.toDouble())) : std::nullopt);
    } else if (event == QLatin1String("terminated")) {
        finishSession(std::nullopt);
    }
}

void QuelboVisualDebugSession::finishSession(std::optional<qint32> exitCode)
{
    // The first of "exited", "terminated" and the adapter's end wins.
    if (!sessionID_)
        return;
    appendConsoleOutput(errorFrames_.flush());
    setHasVisualSession(false);
    if (sessionID_ == stoppedSessionID_)
        setState(State::finished(std::nullopt), QStringLiteral("Debugger stopped"));
    else if (exitCode)
        setState(State::finished(exitCode),
                 QuelboExitStatus::fromReportedCode(*exitCode).text(QuelboExitStatus::Wording::finishLine));
    else
        setState(State::finished(exitCode), QStringLiteral("Debug session finished"));
    clearPausedState();
    endSession(QuelboDebugSessionError::unavailable(), std::nullopt);
}

void QuelboVisualDebugSession::failSession(const QString &text)
{
    ALog(quelboWorkspaceRunLog()).error(QStringLiteral("[Debugger] The debug session failed: ") + text);
    setHasVisualSession(false);
    setState(State::failed(text), text);
    clearPausedState();
    endSession(QuelboDebugSessionError::rejected(text), text);
}

void QuelboVisualDebugSession::endSession(const QuelboDebugSessionError &waitingError, const std::optional<QString> &message)
{
    failPendingResponses(waitingError);
    closeProgramInput();
    const auto sessionID = std::exchange(sessionID_, std::nullopt);
    teardownSessionID_.reset();
    // The Helper closes the children's sessions with the program's.
    cancelReaders();
    processes_.clear();
    shownStop_.reset();
    if (sessionID)
        closeInBackground(*sessionID);
    if (onSessionEnd)
        onSessionEnd(message);
}
