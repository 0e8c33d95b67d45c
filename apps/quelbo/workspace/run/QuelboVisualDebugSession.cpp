// The visual debugger's transport: numbered requests and their time-outs,
// the read loop over the Helper's debug channel, the dispatch of incoming
// messages, and the tear-down of a Helper debug session.
#include "QuelboVisualDebugSession.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperDebugClient.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/utilities/QuelboFuture.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QTimer>

QString quelboDebugSessionErrorMessage(const QuelboDebugSessionError &error)
{
    // `rejected` and `helper` carry a complete message, but `timedOut` carries only the command: a
    // text of "threads" becomes "The debugger timed out while waiting for threads."
    switch (error.code) {
    case QuelboDebugSessionErrorCode::rejected:
    case QuelboDebugSessionErrorCode::helper:
        return error.text;
    case QuelboDebugSessionErrorCode::timedOut:
        return QStringLiteral("The debugger timed out while waiting for ") + error.text + u'.';
    case QuelboDebugSessionErrorCode::unavailable:
        return QStringLiteral("The visual debugger session is no longer available.");
    case QuelboDebugSessionErrorCode::cancelled:
        return QStringLiteral("The debugger start was replaced by a newer start or a stop.");
    case QuelboDebugSessionErrorCode::notPaused:
        return QStringLiteral("The program is not paused.");
    }
    // Reached only for a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new code is not handled.
    return {};
}

QuelboVisualDebugSession::QuelboVisualDebugSession(QuelboHelperClient &client, QObject *parent)
    : QuelboDebugSessionModel(parent), client_(&client)
{
}

QuelboVisualDebugSession::~QuelboVisualDebugSession()
{
    closeProgramInput();
    cancelReaders();
    // The Helper closes the children's sessions with the program's.
    if (teardownSessionID_)
        closeInBackground(*teardownSessionID_);
}

std::function<std::unique_ptr<QuelboDebugSessionModel>()> QuelboVisualDebugSession::factory(QuelboHelperClient &client)
{
    // The client is captured by reference and each session keeps a plain pointer to it, so it must
    // outlive both this function and the sessions it makes.
    return [&client]() -> std::unique_ptr<QuelboDebugSessionModel> { return std::make_unique<QuelboVisualDebugSession>(client); };
}

void QuelboVisualDebugSession::setInitializedWait(int pauses, int pauseMilliseconds)
{
    initializedPauses_ = pauses;
    initializedPauseMilliseconds_ = pauseMilliseconds;
}

void QuelboVisualDebugSession::closeInBackground(const QString &sessionID) const
{
    // The lambda captures the client pointer and not `this`, which lets the destructor start a
    // close that finishes after the object is gone.
    QuelboHelperClient *client = client_;
    (void)client->async([client, sessionID] { client->debug().closeSession(sessionID); });
}

// Lists the program's own session first and then the rest in map order.
QStringList QuelboVisualDebugSession::processSessionIDs() const
{
    QStringList ids;
    if (sessionID_)
        ids.append(*sessionID_);
    // The program's session is normally in the map as well and is skipped to avoid listing it
    // twice. Without a program session the comparison is true for every ID, so all of them are
    // listed.
    for (const auto &[id, process] : processes_)
        if (id != sessionID_)
            ids.append(id);
    return ids;
}

// The pointer is good only until the entry is erased. Code that may end a session has to look the
// process up again afterwards.
QuelboVisualDebugSession::Process *QuelboVisualDebugSession::process(const QString &sessionID)
{
    const auto found = processes_.find(sessionID);
    return found == processes_.end() ? nullptr : &found->second;
}

std::optional<QString> QuelboVisualDebugSession::target() const
{
    // Requests follow the process whose stop is shown. Once that process has left the map, the
    // program's session is used instead, and with neither the callers report `unavailable`.
    if (shownStop_ && processes_.contains(*shownStop_))
        return shownStop_;
    return sessionID_;
}

// ---- Requests ----------------------------------------------------------------------

std::expected<QByteArray, QuelboDebugSessionError>
QuelboVisualDebugSession::encodeRequest(qint64 sequence, const QString &command, const QJsonObject &arguments) const
{
    // JSON numbers are doubles here, which hold whole sequence numbers exactly up to 2^53. The
    // result is the bare JSON message, with no header put before it.
    const QJsonObject message{{QStringLiteral("seq"), double(sequence)},
                              {QStringLiteral("type"), QStringLiteral("request")},
                              {QStringLiteral("command"), command},
                              {QStringLiteral("arguments"), arguments}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QFuture<QuelboVisualDebugSession::Result<QJsonObject>>
QuelboVisualDebugSession::request(const QString &command, const QJsonObject &arguments, int timeoutMilliseconds)
{
    const auto to = target();
    if (!to)
        return QtFuture::makeReadyFuture(Result<QJsonObject>(std::unexpected(QuelboDebugSessionError::unavailable())));
    return requestTo(*to, command, arguments, timeoutMilliseconds);
}

QFuture<QuelboVisualDebugSession::Result<QJsonObject>>
QuelboVisualDebugSession::requestTo(const QString &sessionID, const QString &command, const QJsonObject &arguments,
                                    int timeoutMilliseconds)
{
    // Failures known at once also come back as a finished future, so callers handle them in the
    // same way as a late error.
    if (!processes_.contains(sessionID))
        return QtFuture::makeReadyFuture(Result<QJsonObject>(std::unexpected(QuelboDebugSessionError::unavailable())));
    // Sequence numbers are unique across the processes, so an answer finds
    // its waiter whichever connection it came on.
    const qint64 sequence = nextSequence_++;
    const auto encoded = encodeRequest(sequence, command, arguments);
    if (!encoded)
        return QtFuture::makeReadyFuture(Result<QJsonObject>(std::unexpected(encoded.error())));

    PendingResponse pending;
    pending.sessionID = sessionID;
    pending.promise = std::make_shared<QPromise<Result<QJsonObject>>>();
    pending.promise->start();
    const auto future = pending.promise->future();
    pending.timeout = new QTimer(this);
    pending.timeout->setSingleShot(true);
    // An answer, a time-out, a failed write and a tear-down may all compete for one entry. Each
    // removes it through `takePending` or `failPendingResponses`, so the first wins, the others
    // find nothing, and the promise is finished only once.
    connect(pending.timeout, &QTimer::timeout, this, [this, sequence, command] {
        if (auto entry = takePending(sequence))
            resolve(*entry, std::unexpected(QuelboDebugSessionError::timedOut(command)));
    });
    // Started before the write is sent, so the limit covers the write as well as the wait for the
    // answer.
    pending.timeout->start(timeoutMilliseconds);
    // Stored before the write goes out, so that neither the answer nor a write error can look for
    // an entry that does not exist yet.
    pendingResponses_.emplace(sequence, pending);

    QuelboHelperClient *client = client_;
    const QJsonObject body = QuelboHelperDebugClient::writeBody(sessionID, *encoded);
    QuelboFuture::then(
        client->async([client, body] { return client->debug().request(QStringLiteral("v1/debug/write"), body); }), this,
        [this, sequence](const QuelboHelperClient::Result<QJsonObject> &written) {
            // A written request is answered through the read loop.
            if (written)
                return;
            // A failed write will bring no answer, so the caller is told now rather than at the
            // time-out.
            if (auto entry = takePending(sequence))
                resolve(*entry, std::unexpected(QuelboDebugSessionError::helper(written.error())));
        });
    return future;
}

// The future reports only whether the message was written. The adapter's answer finds no waiter
// and is dropped in `handleAdapterMessage`, so use `request` where a rejection matters.
QFuture<QuelboVisualDebugSession::Result<void>> QuelboVisualDebugSession::send(const QString &command,
                                                                               const QJsonObject &arguments)
{
    const auto to = target();
    if (!to)
        return QtFuture::makeReadyFuture(Result<void>(std::unexpected(QuelboDebugSessionError::unavailable())));
    return sendTo(*to, command, arguments);
}

QFuture<QuelboVisualDebugSession::Result<void>> QuelboVisualDebugSession::sendTo(const QString &sessionID, const QString &command,
                                                                                 const QJsonObject &arguments)
{
    if (!processes_.contains(sessionID))
        return QtFuture::makeReadyFuture(Result<void>(std::unexpected(QuelboDebugSessionError::unavailable())));
    // Drawn from the same counter as in `requestTo`, so the answer to this message cannot be
    // mistaken for one that somebody waits for.
    const qint64 sequence = nextSequence_++;
    const auto encoded = encodeRequest(sequence, command, arguments);
    if (!encoded)
        return QtFuture::makeReadyFuture(Result<void>(std::unexpected(encoded.error())));
    QuelboHelperClient *client = client_;
    const QJsonObject body = QuelboHelperDebugClient::writeBody(sessionID, *encoded);
    return QuelboFuture::then(
        client->async([client, body] { return client->debug().request(QStringLiteral("v1/debug/write"), body); }), this,
        [](const QuelboHelperClient::Result<QJsonObject> &written) -> Result<void> {
            if (!written)
                return std::unexpected(QuelboDebugSessionError::helper(written.error()));
            return {};
        });
}

std::optional<QuelboVisualDebugSession::PendingResponse> QuelboVisualDebugSession::takePending(qint64 sequence)
{
    const auto found = pendingResponses_.find(sequence);
    if (found == pendingResponses_.end())
        return std::nullopt;
    // The copy shares the promise and the timer with the erased entry, so the caller must pass it
    // to `resolve`, which stops and releases the timer.
    PendingResponse pending = found->second;
    pendingResponses_.erase(found);
    return pending;
}

void QuelboVisualDebugSession::resolve(PendingResponse pending, const Result<QJsonObject> &result)
{
    pending.timeout->stop();
    // The timer's own timeout signal can lead here, so it must not be deleted directly while it is
    // still emitting.
    pending.timeout->deleteLater();
    pending.promise->addResult(result);
    pending.promise->finish();
}

void QuelboVisualDebugSession::failPendingResponses(const QuelboDebugSessionError &error, const std::optional<QString> &sessionID)
{
    // Matching entries leave the map before any is resolved, because finishing a promise can run
    // code that adds or takes entries and would upset the loop. They are failed in sequence order,
    // oldest first. Without a session ID all of them fail.
    std::map<qint64, PendingResponse> failing;
    for (auto it = pendingResponses_.begin(); it != pendingResponses_.end();) {
        if (!sessionID || it->second.sessionID == *sessionID) {
            failing.insert(*it);
            it = pendingResponses_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &[sequence, entry] : failing)
        resolve(entry, std::unexpected(error));
}

// ---- The read loops -------------------------------------------------------------------

void QuelboVisualDebugSession::cancelReaders()
{
    for (auto &[id, process] : processes_) {
        // Reads in flight hold their own copy of the token, so the flag must be set before this
        // reference is dropped. Resetting alone would not reach them.
        if (process.reader)
            *process.reader = true;
        process.reader.reset();
    }
}

void QuelboVisualDebugSession::startReader(const QString &sessionID)
{
    Process *debugged = process(sessionID);
    if (!debugged)
        return;
    if (debugged->reader)
        *debugged->reader = true;
    // A restart needs a new token. Clearing the old flag would revive a read still in flight, and
    // two loops would then advance the same cursor.
    debugged->reader = std::make_shared<bool>(false);
    readNext(sessionID, debugged->reader);
}

void QuelboVisualDebugSession::readNext(const QString &sessionID, ReaderToken token)
{
    if (*token)
        return;
    const Process *debugged = process(sessionID);
    // The process was dropped without its reader being cancelled, so the loop closes the Helper
    // session before it ends.
    if (!debugged) {
        closeInBackground(sessionID);
        return;
    }
    QuelboHelperClient *client = client_;
    // The cursors are copied here, so the background call does not touch `processes_`.
    const qint64 cursor = debugged->cursor;
    const qint64 stderrCursor = debugged->stderrCursor;
    // No pause of its own: each read asks the Helper to wait for output.
    QuelboFuture::then(
        client->async([client, sessionID, cursor, stderrCursor] {
            return client->debug().readOutput(sessionID, cursor, stderrCursor);
        }),
        this, [this, sessionID, token](const QuelboHelperClient::Result<QuelboHelperWire::DebugOutput> &reply) {
            // A reply to a cancelled reader is dropped whole: no output is shown and no cursor
            // moves.
            if (*token)
                return;
            const Process *debugged = process(sessionID);
            // Copied into a flag because `applyRead` may erase the entry, and the value is still
            // needed after it.
            const bool child = debugged && debugged->child;
            // A failed read ends just the child it belongs to, but for the program's own process
            // it fails the whole session.
            if (!reply) {
                // A failed read is never retried.
                if (child)
                    endChild(sessionID);
                else if (debugged)
                    failSession(quelboExternalHelperErrorMessage(reply.error()));
                return;
            }
            if (!debugged) {
                closeInBackground(sessionID);
                return;
            }
            applyRead(sessionID, *reply);
            // A message may have ended the session meanwhile.
            if (*token)
                return;
            // The next read starts only after this reply has been applied, which keeps messages in
            // order. The last reply, with `running` false, is applied too before the process is
            // ended.
            if (reply->running)
                readNext(sessionID, token);
            else if (child)
                endChild(sessionID);
            else
                finishSession(reply->exitCode);
        });
}

void QuelboVisualDebugSession::applyRead(const QString &sessionID, const QuelboHelperWire::DebugOutput &reply)
{
    Process *debugged = process(sessionID);
    if (!debugged)
        return;
    // Stored before the messages are handled, since a handler may erase this entry and leave
    // `debugged` dangling.
    debugged->cursor = reply.cursor;
    if (reply.truncated)
        appendConsoleOutput(QStringLiteral("Debugger output was truncated by the Helper.\n"));
    if (!reply.stderrCursor) {
        // This Helper sends the adapter's whole error output every time.
        if (!reply.stderrText.isEmpty()) {
            // Only the new part is shown: after "ab", a reply of "abcd" appends "cd". If the text
            // no longer begins with the earlier one, it is appended in full.
            if (reply.stderrText.startsWith(debugged->lastAdapterStderr))
                appendConsoleOutput(reply.stderrText.mid(debugged->lastAdapterStderr.size()));
            else
                appendConsoleOutput(reply.stderrText);
        }
        debugged->lastAdapterStderr = reply.stderrText;
    } else {
        if (reply.stderrTruncated)
            appendConsoleOutput(QStringLiteral("Debugger error output was truncated by the Helper.\n"));
        // With a cursor the text is taken as new output and needs no comparison with the last
        // reply.
        appendConsoleOutput(reply.stderrText);
        debugged->stderrCursor = *reply.stderrCursor;
    }
    for (const QByteArray &message : reply.messages) {
        // A message may end this process's session.
        if (!processes_.contains(sessionID))
            return;
        handleAdapterMessage(sessionID, message);
    }
}

// ---- Dispatch -------------------------------------------------------------------------

void QuelboVisualDebugSession::handleAdapterMessage(const QString &sessionID, const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const QJsonObject message = document.object();
    // All malformed input ends in the same console notice, and the caller goes on with the next
    // message. Parsing failures give an empty object, so reading `type` above does no harm.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !message.value(QLatin1String("type")).isString()) {
        appendConsoleOutput(QStringLiteral("The debug adapter returned an invalid message.\n"));
        return;
    }
    const QString type = message.value(QLatin1String("type")).toString();
    if (type == QLatin1String("response")) {
        const auto sequence = QuelboJson::integer<qint64>(message.value(QLatin1String("request_seq")));
        // The answer to "launch", or one that came after its time-out, has no waiter.
        const auto pending = sequence ? takePending(*sequence) : std::nullopt;
        if (!pending)
            return;
        // Only a JSON `true` counts as success. A missing field or the string "true" is treated as
        // a rejection.
        if (message.value(QLatin1String("success")) == QJsonValue(true)) {
            const QJsonValue body = message.value(QLatin1String("body"));
            // A successful answer without a body still resolves as a success, with an empty
            // object.
            resolve(*pending, body.isObject() ? body.toObject() : QJsonObject());
        } else {
            const QJsonValue text = message.value(QLatin1String("message"));
            resolve(*pending, std::unexpected(QuelboDebugSessionError::rejected(
                                  text.isString() ? text.toString() : QStringLiteral("The debugger rejected the request."))));
        }
        return;
    }
    // Messages of any other type, including requests from the adapter, are ignored without a
    // notice.
    if (type == QLatin1String("event")) {
        const QJsonValue event = message.value(QLatin1String("event"));
        if (!event.isString())
            return;
        const QJsonValue body = message.value(QLatin1String("body"));
        handleEvent(sessionID, event.toString(), body.isObject() ? body.toObject() : QJsonObject());
    }
}

// ---- Tear-down ---------------------------------------------------------------------------

QFuture<void> QuelboVisualDebugSession::tearDownSession()
{
    setHasVisualSession(false);
    // Must come before `processes_.clear()`, since the tokens are reached through the map. Pending
    // reads then stop at their token check and do not each send a close of their own.
    cancelReaders();
    failPendingResponses(QuelboDebugSessionError::unavailable());
    processes_.clear();
    shownStop_.reset();
    // Taking the ID out makes a repeated call harmless: it finds none and returns a finished
    // future. Clearing `teardownSessionID_` keeps the destructor from closing the session again.
    const auto sessionID = std::exchange(sessionID_, std::nullopt);
    teardownSessionID_.reset();
    if (!sessionID)
        return QtFuture::makeReadyFuture();
    // The Helper closes the children's sessions with the program's.
    QuelboHelperClient *client = client_;
    const QString id = *sessionID;
    // The future finishes after the close call has returned, so a caller can wait for it before
    // starting another session.
    return QuelboFuture::whenFinished(client->async([client, id] { client->debug().closeSession(id); }), this,
                                      [](const QFuture<void> &) {});
}
