// The visual debugger's processes: the program's child Python processes,
// each attached through a connection of its own to the program's adapter,
// and which process's stop the Debug tab shows when several are alive.
#include "QuelboVisualDebugSession.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperDebugClient.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboJson.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

// ---- Stops ------------------------------------------------------------------------------

void QuelboVisualDebugSession::showStop(const QString &sessionID)
{
    // handleEvent and showAnotherStop both come here with the stop already recorded on the
    // process. An unknown session, or one that has no stop reason, leaves the display as it is.
    const Process *debugged = process(sessionID);
    if (!debugged || !debugged->stopReason)
        return;
    // Another process's stack, variables and place go at once: they are
    // not this stop's, which comes with the refresh.
    if (target() != sessionID)
        clearPausedState();
    shownStop_ = sessionID;
    setStoppedThreadID(debugged->stoppedThread);
    restoreTemporaryBreakpoint();
    setState(State::paused(*debugged->stopReason), QStringLiteral("Paused \u00B7 ") + *debugged->stopReason);
    const QPointer<QuelboVisualDebugSession> self(this);
    // The refresh runs from the event loop, after the caller has returned, so an event handler
    // such as handleEvent is not held up by it.
    QTimer::singleShot(0, this, [self] {
        if (self)
            (void)self->refreshPausedState();
    });
}

qsizetype QuelboVisualDebugSession::stoppedProcessCount() const
{
    return std::count_if(processes_.begin(), processes_.end(), [](const auto &entry) { return entry.second.stopReason.has_value(); });
}

// Shows the first process in processSessionIDs() order that is still stopped. False means none is,
// and the display is untouched: the caller then sets the running state. A process that resumed or
// ended must lose its stop reason or its entry before this call, or it would be found again.
bool QuelboVisualDebugSession::showAnotherStop()
{
    const QStringList order = processSessionIDs();
    for (const QString &id : order) {
        const Process *debugged = process(id);
        if (debugged && debugged->stopReason) {
            showStop(id);
            return true;
        }
    }
    return false;
}

// With A and B stopped and B shown, a "continued" from B clears B's stop and brings up A's. A
// "continued" from A only clears A's record, and B stays on screen. A repeated "continued" finds
// no stop reason and does nothing.
void QuelboVisualDebugSession::resumeProcess(const QString &sessionID)
{
    Process *debugged = process(sessionID);
    if (!debugged || !debugged->stopReason)
        return;
    // Taken first, because showAnotherStop may move the display to another process.
    const bool shown = target() == sessionID;
    debugged->stopReason.reset();
    debugged->stoppedThread.reset();
    if (!shown)
        return;
    if (!showAnotherStop()) {
        setState(State::running(), QStringLiteral("Running"));
        clearPausedState();
    }
}

QString QuelboVisualDebugSession::processName(const QString &sessionID) const
{
    // The number comes from the attach arguments or a later "process" event: 4711 gives "Process
    // 4711". Until one is known, the session ID tells the program from its children.
    const auto found = processes_.find(sessionID);
    if (found != processes_.end() && found->second.processID)
        return QStringLiteral("Process %1").arg(*found->second.processID);
    return sessionID == sessionID_ ? QStringLiteral("Main process") : QStringLiteral("Child process");
}

// ---- Child processes -----------------------------------------------------------------------

void QuelboVisualDebugSession::attachChild(const QString &offeredBy, const QJsonObject &attachArguments)
{
    const QJsonValue port = attachArguments.value(QLatin1String("connect")).toObject().value(QLatin1String("port"));
    const auto processID = QuelboJson::integer<qint64>(attachArguments.value(QLatin1String("subProcessId")));
    // A missing "connect" object ends up here too, since its port is then undefined and not a
    // number. The process ID may be missing: it serves only for naming.
    if (!sessionID_ || !port.isDouble())
        return;
    const QUuid generation = sessionGeneration_;
    QuelboHelperClient *client = client_;
    QuelboFuture::then(
        client->async([client, offeredBy, port = port.toInt()] { return client->debug().attachChildSession(offeredBy, port); }),
        this,
        [this, generation, attachArguments, processID](const QuelboHelperClient::Result<QuelboHelperWire::DebugSessionStart> &attached) {
            // Both checks are needed: stop() changes the generation, while endSession clears
            // sessionID_ and keeps the generation. A child session opened in the meantime has no
            // entry in processes_, so it is closed here.
            if (sessionGeneration_ != generation || !sessionID_) {
                if (attached)
                    closeInBackground(attached->sessionID);
                return;
            }
            if (!attached) {
                appendConsoleOutput(QStringLiteral("The debugger could not follow child process %1: %2\n")
                                        .arg(processID ? QString::number(*processID) : QStringLiteral("?"),
                                             quelboExternalHelperErrorMessage(attached.error())));
                return;
            }
            Process child;
            child.child = true;
            child.processID = processID;
            // The entry must exist before the reader starts, as handleEvent drops events of
            // unknown sessions and a lost "initialized" would leave the handshake waiting until it
            // times out.
            processes_.emplace(attached->sessionID, std::move(child));
            startReader(attached->sessionID);
            continueChildStart(attached->sessionID, attachArguments, generation);
        });
}

void QuelboVisualDebugSession::continueChildStart(const QString &sessionID, const QJsonObject &attachArguments, QUuid generation)
{
    // The handshake of the program's own start, with "attach" for "launch":
    // the child waits until its configuration is done, then runs with the
    // breakpoints the program has now.
    const auto failed = [this, sessionID, generation](const QuelboDebugSessionError &error) {
        failChildStart(sessionID, generation, error);
    };
    QuelboFuture::then(requestTo(sessionID, QStringLiteral("initialize"), initializeArguments(), requestTimeout_), this,
                       [this, sessionID, attachArguments, generation, failed](const Result<QJsonObject> &initialized) {
        if (!initialized)
            return failed(initialized.error());
        // Sent without awaiting an answer, as "launch" is in continueStart; the "initialized"
        // event moves the handshake on.
        QuelboFuture::then(sendTo(sessionID, QStringLiteral("attach"), attachArguments), this,
                           [this, sessionID, generation, failed](const Result<void> &sent) {
            if (!sent)
                return failed(sent.error());
            waitForInitialized(sessionID, initializedPauses_, [this, sessionID, generation, failed](const Result<void> &ready) {
                if (!ready)
                    return failed(ready.error());
                QuelboFuture::then(sendAllBreakpoints(sessionID, breakpoints_), this,
                                   [this, sessionID, failed](const Result<void> &breakpoints) {
                    if (!breakpoints)
                        return failed(breakpoints.error());
                    // Success changes no state here: a child's stops arrive through handleEvent
                    // like the program's.
                    QuelboFuture::then(requestTo(sessionID, QStringLiteral("configurationDone"), {}, requestTimeout_), this,
                                       [failed](const Result<QJsonObject> &configured) {
                        if (!configured)
                            failed(configured.error());
                    });
                });
            });
        });
    });
}

void QuelboVisualDebugSession::failChildStart(const QString &sessionID, QUuid generation, const QuelboDebugSessionError &error)
{
    // A child that ended while it was attached needs no word.
    if (sessionGeneration_ != generation || !processes_.contains(sessionID))
        return;
    // The name is read before endChild erases the entry that holds the process ID.
    appendConsoleOutput(QStringLiteral("The debugger could not follow %1: %2\n")
                            .arg(processName(sessionID).toLower(), quelboDebugSessionErrorMessage(error)));
    endChild(sessionID);
}

void QuelboVisualDebugSession::endChild(const QString &sessionID)
{
    Process *debugged = process(sessionID);
    // The program's own entry is refused: its end goes through finishSession, which ends the whole
    // session.
    if (!debugged || !debugged->child)
        return;
    const bool shownPaused = target() == sessionID && isPaused();
    if (debugged->reader)
        *debugged->reader = true;
    // Erased before the pending requests are failed, so a handshake still under way reaches
    // failChildStart, finds no entry and prints nothing. The pointer taken above is invalid from
    // here on.
    processes_.erase(sessionID);
    failPendingResponses(QuelboDebugSessionError::unavailable(), sessionID);
    closeInBackground(sessionID);
    if (shownStop_ == sessionID)
        shownStop_.reset();
    if (temporaryBreakpointProcess_ == sessionID) {
        temporaryBreakpointProcess_.reset();
        temporaryBreakpointFile_.reset();
    }
    // Only the end of the child on display changes what is shown. Another stopped process takes
    // its place; with none left, the session goes on as running.
    if (shownPaused && !showAnotherStop()) {
        setState(State::running(), QStringLiteral("Running"));
        clearPausedState();
    }
}
