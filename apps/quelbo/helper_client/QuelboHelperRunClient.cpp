/*
 * Runs Python code, project tasks and coverage through the Helper, either as one blocking request
 * answered at the program's end or as a chain of short reads. A streamed run goes start, read,
 * decode, deliver, read again, then close. The start and the decoding happen on pools, while the
 * window's callbacks run on the main thread. A request ID ties each run to the client's record of
 * active and stopped runs, which is how a stop sent from another place becomes a stopped result.
 * Work that comes back late enters the close gate before it touches the client.
 */
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "libs/helper_protocol/QuelboHelperRunTypes.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboExitStatus.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboPathContainment.h"
#include "apps/quelbo/helper_client/QuelboHelperClientLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QPromise>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <deque>
#include <variant>

namespace {

// Timeouts are in seconds. This one has to stay well above the 400 ms wait that a read asks for,
// or reads of a silent program would time out.
constexpr double streamTimeout = 30;
constexpr double waitForEndTimeout = 1800;
constexpr double stopTimeout = 3;
// Asked of the Helper with each read. If it holds an empty read that long, the two quiet reads
// before onIdle come to about 0.8 s.
constexpr int readWaitMilliseconds = 400;
constexpr auto deliverySpacing = std::chrono::milliseconds(100);
// Output goes to the window a slice at a time, a turn of the event loop
// taking slices until its budget is spent, so a long read never holds it.
constexpr qsizetype deliverySliceCharacters = 65536;
constexpr auto deliveryTurnBudget = std::chrono::milliseconds(3);
// Text waiting for the window above which the next read waits for it.
constexpr qsizetype deliveryBacklogCharacters = 1 << 20;

// Gives a failed program that wrote nothing to standard error some error text to show.
QString errorText(const QuelboExitStatus &status)
{
    return status.text(QuelboExitStatus::Wording::errorResult);
}

// One stream's chunks as text. The Helper cuts its buffer by bytes, so a
// character split between two reads is kept whole across them.
class ChunkDecoder {
public:
    // An empty chunk skips the decoder, so a half character waits undisturbed. For "é" (C3 A9) cut
    // after C3, the first call gives nothing for it and the call that brings A9 gives the whole
    // letter.
    QString take(const QByteArray &bytes) { return bytes.isEmpty() ? QString() : decoder_(bytes); }

private:
    QStringDecoder decoder_{QStringDecoder::Utf8};
};

// How a streamed run's requests word a reply whose "ok" is not true.
QuelboHelperFamilySupport::ObjectReplyTexts streamReplyTexts()
{
    return {QuelboExternalHelperErrorCode::installFailed, QStringLiteral("Quelbo Helper could not run the program"),
            true};
}

} // namespace

// Blocks the calling thread until the reply or the timeout. The start and the background close
// therefore call it from a pool, while sendRunInput and closeRun block whoever calls them.
QuelboHelperRunClient::Result<QJsonObject> QuelboHelperRunClient::runStreamRequest(const QString &path,
                                                                                   const QJsonObject &body) const
{
    return QuelboHelperFamilySupport::objectRequest(client_, path, body, streamTimeout, streamReplyTexts());
}

// Fails for a transport error, a refused status or an unreadable body, in that order. A program
// that ran and failed is none of these: its "ok" and exit code come back for the caller to judge.
QuelboHelperRunClient::Result<QuelboHelperRunClient::RunResponse>
QuelboHelperRunClient::waitForRun(const QString &path, const QJsonObject &body, QuelboHelperReplyPolicy policy) const
{
    const auto reply = client_.send(client_.makeJsonRequest(path, QStringLiteral("POST"), body, waitForEndTimeout));
    if (!reply)
        return std::unexpected(reply.error());
    // Judged before the body is decoded, so a refused request is reported by its status and not as
    // a decoding failure.
    if (auto error = quelboHelperStatusError(policy, reply->response.statusCode))
        return std::unexpected(*error);
    auto decoded = QuelboJson::decode<RunResponse>(reply->body);
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    return *decoded;
}

QuelboHelperRunClient::Result<QuelboHelperRunClient::RunOutput>
QuelboHelperRunClient::runPythonBuffered(const QString &code, const QUrl &projectFolder,
                                         const std::optional<QString> &filename,
                                         const std::optional<QuelboRunRequestConfiguration> &configuration,
                                         bool includesEntryPoint,
                                         const std::optional<QString> &customInterpreterPath,
                                         const std::optional<QString> &givenRequestID)
{
    const QString requestID = givenRequestID.value_or(QuelboHelperFamilySupport::newRequestID());
    // Set before the request goes out, because the request blocks until the program ends and a
    // stop has to find the ID meanwhile.
    client_.setActiveRunID(requestID);
    // A lambda, so that each early return still reaches the cleanup after it.
    auto result = [&]() -> Result<RunOutput> {
        QJsonObject body = runRequestBody(code, projectFolder.path(), filename, configuration, includesEntryPoint,
                                          customInterpreterPath);
        body.insert(QStringLiteral("requestID"), requestID);
        const auto decoded = waitForRun(QStringLiteral("v1/python/run"), body, QuelboHelperReplyPolicy::strict);
        if (!decoded)
            return std::unexpected(decoded.error());
        // A program that ended with an error is a result, not a failure.
        const auto status = client_.stoppedRunIDs().contains(requestID)
            ? QuelboExitStatus::stoppedByUser()
            : QuelboExitStatus::fromReportedCode(decoded->exitCode);
        // Only a failed program with an empty standard error gets the status's wording. With ok
        // false, exit code 1 and no error output, the error text becomes errorText(status); with
        // ok true an empty error text stays empty.
        if (decoded->ok || !decoded->stderrText.isEmpty())
            return RunOutput{decoded->stdoutText, decoded->stderrText, status};
        return RunOutput{decoded->stdoutText, errorText(status), status};
    }();
    // Clears only this run's ID, so a run that became active in the meantime stays active. The
    // stopped mark is taken after the lambda, which needs it to pick the status.
    client_.clearActiveRunIfEquals(requestID);
    client_.takeStoppedRun(requestID);
    return result;
}

// One read of a streamed run, decoded off the main thread.
struct QuelboHelperRunClient::StreamRead {
    qint64 stdoutCursor = 0;
    qint64 stderrCursor = 0;
    QString stdoutText;
    QString stderrText;
    bool running = false;
    // Empty when the Helper reported no code. The run's status then stays empty too, unless the
    // user stopped the run.
    std::optional<qint32> exitCode;
};

// A streamed run between two reads. Made once the run has started and
// touched only on the main thread, but for its decoders: those are used by
// the one read under way, on the pool.
struct QuelboHelperRunClient::StreamState {
    // Made here before the start. Stops and the client's record of active runs go by this ID.
    QString requestID;
    // Given by the Helper in its reply to the start. Reads, input and the close go by this ID.
    QString runID;
    std::function<void(const QString &)> onOutput;
    std::function<void()> onIdle;
    // May be null, and the run then cannot be cancelled this way.
    RunCancellation cancellation;
    std::shared_ptr<QPromise<Result<RunOutput>>> promise;
    // Shared with the client's closeGate_, so a late callback can still ask it once the client
    // itself is gone.
    std::shared_ptr<QuelboHelperCloseGate::State> gate;

    // Collected over the whole run for the final result. The window's text takes a separate path,
    // through pending and the outbox.
    QuelboTrimmedOutput output;
    QuelboTrimmedOutput errors;
    // Text of both streams not yet handed over, standard output first within a read. It moves to
    // the outbox when the spacing has passed or the run has ended.
    QString pending;
    // What was handed over for the window and waits for its turn, and how
    // far its first text was delivered.
    std::deque<QString> outbox;
    // Characters in the outbox still to be delivered: the sizes of its texts less outboxOffset.
    // Text in pending is not counted.
    qsizetype outboxCharacters = 0;
    // Applies to the front text only, and is zero while none of that text has been delivered.
    qsizetype outboxOffset = 0;
    // True while a later turn is queued on the event loop, so that no second one is queued beside
    // it.
    bool delivering = false;
    // The next read waits while the outbox is full, and the run's end until it is empty.
    bool readHeld = false;
    std::function<void()> finishAfterOutbox;
    qint64 stdoutCursor = 0;
    qint64 stderrCursor = 0;
    // Quiet reads in a row; a read that brings output sets it back to zero.
    int quietReads = 0;
    std::optional<std::chrono::steady_clock::time_point> lastDelivery; // none: deliver the first chunk at once
    // A decoder remembers a half character, so each stream needs its own; a shared one would join
    // bytes of standard output to bytes of standard error.
    ChunkDecoder stdoutDecoder;
    ChunkDecoder stderrDecoder;
};

// Returns at once with the future. From then on the callbacks keep the run going: each holds the
// shared state, so the state lives as long as a step is still due.
QFuture<QuelboHelperRunClient::Result<QuelboHelperRunClient::RunOutput>>
QuelboHelperRunClient::runPythonStreaming(const QString &code, const QUrl &projectFolder,
                                          const std::optional<QString> &filename,
                                          const std::optional<QuelboRunRequestConfiguration> &configuration,
                                          bool includesEntryPoint,
                                          const std::optional<QString> &customInterpreterPath,
                                          const std::function<void(const QString &)> &onOutput,
                                          const std::function<void()> &onIdle,
                                          const RunCancellation &cancellation)
{
    auto stream = std::make_shared<StreamState>();
    stream->requestID = QuelboHelperFamilySupport::newRequestID();
    stream->onOutput = onOutput;
    stream->onIdle = onIdle;
    stream->cancellation = cancellation;
    stream->promise = std::make_shared<QPromise<Result<RunOutput>>>();
    stream->gate = closeGate_.state();
    stream->promise->start();
    const auto future = stream->promise->future();

    QJsonObject startBody = runRequestBody(code, projectFolder.path(), filename, configuration, includesEntryPoint,
                                           customInterpreterPath);
    startBody.insert(QStringLiteral("requestID"), stream->requestID);
    // Known at once, so a Stop right after the start finds the run.
    client_.setActiveRunID(stream->requestID);
    // The start waits on the Helper, and a Helper without streaming runs the
    // whole program in one request: both on the client's pool. The reply is
    // the run's identifier, or the run's end when there is nothing to stream.
    using Started = std::variant<QString, Result<RunOutput>>;
    // The arguments are captured by value, since the caller's references may be gone by the time
    // the pool runs this. The client is captured as a bare pointer, which is why the gate comes
    // first.
    const auto started = client_.async([this, gate = stream->gate, requestID = stream->requestID, startBody, code,
                                        projectFolder, filename, configuration, includesEntryPoint,
                                        customInterpreterPath]() -> Started {
        if (!gate->enter())
            return Result<RunOutput>(std::unexpected(Error::unavailable()));
        // Pairs the enter with a leave on every return below, including the long buffered run.
        const auto leave = qScopeGuard([&] { gate->leave(); });
        const auto reply = runStreamRequest(QStringLiteral("v1/python/run/start"), startBody);
        if (!reply) {
            // This error code is taken to mean that the Helper cannot stream. Other errors end the
            // run instead of starting the program a second time.
            if (reply.error().code == QuelboExternalHelperErrorCode::updateRequired) {
                ALog(quelboHelperClientLog()).log(QStringLiteral("[Helper] Streaming run is unavailable; using the buffered run."),
                           QuelboLogLevel::base);
                // No request ID is passed on, so the buffered run makes its own and becomes the
                // active run under it. On this path onOutput and onIdle are not called; all text
                // arrives in the result.
                auto buffered = runPythonBuffered(code, projectFolder, filename, configuration, includesEntryPoint,
                                                  customInterpreterPath);
                client_.clearActiveRunIfEquals(requestID);
                return buffered;
            }
            // finishStream is not reached after a failed start, so the bookkeeping has to be
            // cleared here.
            client_.clearActiveRunIfEquals(requestID);
            return Result<RunOutput>(std::unexpected(reply.error()));
        }
        const auto startRecord = QuelboHelperWire::RunStreamStart::fromJson(*reply);
        // Without the Helper's run ID there is nothing to read from or to close.
        if (!startRecord) {
            client_.clearActiveRunIfEquals(requestID);
            return Result<RunOutput>(std::unexpected(Error::invalidResponse()));
        }
        // Registered here, before anything reaches the main thread, so input
        // and Stop find the run from the first output on.
        client_.setActiveRunStreamID(startRecord->runID);
        return startRecord->runID;
    });
    // The application object as context brings the outcome to the main thread, where the stream's
    // state may be used.
    QuelboFuture::whenFinished(started, QCoreApplication::instance(), [this, stream](const QFuture<Started> &done) {
        // A future can finish without a result, for instance when its task was cancelled, and
        // result() must not be called then.
        if (done.resultCount() == 0)
            return endStream(stream, std::unexpected(Error::unavailable()));
        const Started outcome = done.result();
        // A result here means that the start failed or the buffered run is over. No streamed run
        // is open, so endStream answers directly, without the close that finishStream would send.
        if (const auto *ended = std::get_if<Result<RunOutput>>(&outcome))
            return endStream(stream, *ended);
        // Entered again because the client may have gone between the pool's task and this
        // callback.
        if (!stream->gate->enter())
            return endStream(stream, std::unexpected(Error::unavailable()));
        const auto leave = qScopeGuard([&] { stream->gate->leave(); });
        stream->runID = std::get<QString>(outcome);
        readStream(stream);
    });
    return future;
}

// Uses nothing of the client, so it can answer the future even when the gate is shut.
void QuelboHelperRunClient::endStream(const std::shared_ptr<StreamState> &stream, Result<RunOutput> result)
{
    stream->promise->addResult(std::move(result));
    stream->promise->finish();
}

// Only one read may be out at a time: the cursors and decoders depend on replies being handled in
// order. It is called after the start, after a handled read, or for a held read. The caller must
// have entered the gate.
void QuelboHelperRunClient::readStream(const std::shared_ptr<StreamState> &stream)
{
    // Looked at only between reads, so a cancellation during a read takes effect once that read
    // has been handled.
    if (stream->cancellation && stream->cancellation->isCancelled())
        return finishStream(stream, std::unexpected(Error::make(QuelboExternalHelperErrorCode::cancelled)));
    // The cursors tell the Helper how far each stream has been read. They travel as doubles, which
    // hold whole numbers exactly up to 2^53.
    const QJsonObject body{{QStringLiteral("runID"), stream->runID},
                           {QStringLiteral("stdoutCursor"), double(stream->stdoutCursor)},
                           {QStringLiteral("stderrCursor"), double(stream->stderrCursor)},
                           {QStringLiteral("waitMilliseconds"), readWaitMilliseconds}};
    auto reply = client_.transport().dataAsync(
        client_.makeJsonRequest(QStringLiteral("v1/python/run/read"), QStringLiteral("POST"), body, streamTimeout));
    // The reply (a megabyte of Base64 in JSON) is decoded on the tools'
    // pool, which outlives the client (it may go while a read is out); the
    // main thread gets the texts.
    const auto decoded = reply.then(QuelboApplicationThreadPool::current(), [stream](const QuelboHelperTransportResult &result) {
        // Needs no lock: the next read is sent only after this result has reached the main thread,
        // so nothing else uses the decoders now.
        return decodeStreamRead(*stream, QuelboHelperFamilySupport::objectReply(result, streamReplyTexts()));
    });
    QuelboFuture::whenFinished(decoded, QCoreApplication::instance(),
                               [this, stream](const QFuture<Result<StreamRead>> &done) {
        // The client may have gone while the read was out: then the run
        // ends unanswered and nothing of the client is used.
        if (!stream->gate->enter())
            return endStream(stream, std::unexpected(Error::unavailable()));
        const auto leave = qScopeGuard([&] { stream->gate->leave(); });
        // A missing result is turned into an error, so it passes through finishStream and the run
        // is closed like after any failed read.
        handleStreamRead(stream, done.resultCount() > 0 ? done.result() : Result<StreamRead>(std::unexpected(Error::unavailable())));
    });
}

// A failed read is passed on before the decoders are touched, so they advance only with bytes that
// really arrived.
QuelboHelperRunClient::Result<QuelboHelperRunClient::StreamRead>
QuelboHelperRunClient::decodeStreamRead(StreamState &stream, const Result<QJsonObject> &read)
{
    if (!read)
        return std::unexpected(read.error());
    // Every field of the chunk is read loosely, so it always decodes.
    const auto chunk = QuelboHelperWire::RunStreamChunk::fromJson(*read).value_or(QuelboHelperWire::RunStreamChunk{});
    StreamRead decoded;
    // A reply without a cursor leaves the position where it was: if 4096 was sent and none came
    // back, the next read asks from 4096 again.
    decoded.stdoutCursor = chunk.stdoutCursor.value_or(stream.stdoutCursor);
    decoded.stderrCursor = chunk.stderrCursor.value_or(stream.stderrCursor);
    decoded.stdoutText = stream.stdoutDecoder.take(chunk.stdoutBytes);
    decoded.stderrText = stream.stderrDecoder.take(chunk.stderrBytes);
    decoded.running = chunk.running;
    decoded.exitCode = chunk.exitCode;
    return decoded;
}

// The order matters: collect the text, queue it, set up the end if the program is done, deliver,
// and only then read again.
void QuelboHelperRunClient::handleStreamRead(const std::shared_ptr<StreamState> &stream, const Result<StreamRead> &read)
{
    // A failed read ends the run at once. The result is the error alone, and text still queued for
    // the window is dropped.
    if (!read)
        return finishStream(stream, std::unexpected(read.error()));

    // Moved forward before anything below can send the next read, which takes its positions from
    // here.
    stream->stdoutCursor = read->stdoutCursor;
    stream->stderrCursor = read->stderrCursor;
    const QString &stdoutChunk = read->stdoutText;
    const QString &stderrChunk = read->stderrText;
    const bool running = read->running;

    if (!stdoutChunk.isEmpty() || !stderrChunk.isEmpty()) {
        QuelboHelperClient::appendTrimmedOutput(stdoutChunk, stream->output);
        QuelboHelperClient::appendTrimmedOutput(stderrChunk, stream->errors);
        stream->pending += stdoutChunk;
        stream->pending += stderrChunk;
        stream->quietReads = 0;
    } else if (running) {
        ++stream->quietReads;
        // Equality, not "at least", gives one call per silence. Three quiet reads call onIdle
        // once, at the second; after new output, two more quiet reads call it again.
        if (stream->quietReads == 2 && stream->onIdle)
            stream->onIdle();
    }

    const auto now = std::chrono::steady_clock::now();
    // The first text goes out at once. Text arriving 40 ms later stays in pending until a read
    // returns at least 100 ms after that delivery, and a quiet read will do. The end of the run
    // flushes whatever is left, as no read follows.
    if (!stream->pending.isEmpty()
        && (!running || !stream->lastDelivery || now - *stream->lastDelivery >= deliverySpacing)) {
        stream->lastDelivery = now;
        // Counted before the next line moves the text out and leaves pending empty.
        stream->outboxCharacters += stream->pending.size();
        stream->outbox.push_back(std::exchange(stream->pending, QString()));
    }

    if (!running) {
        // A run the user stopped ended as stopped, whatever signal ended it.
        std::optional<QuelboExitStatus> status;
        if (client_.stoppedRunIDs().contains(stream->requestID))
            status = QuelboExitStatus::stoppedByUser();
        else if (read->exitCode)
            status = QuelboExitStatus::fromReportedCode(*read->exitCode);
        // The status's wording fills in only for a known, failing status without error output.
        // With exit code 2 and nothing on standard error the result carries errorText(status);
        // with no code and no stop the error text stays empty.
        QString errorResult = stream->errors.text;
        if (status && !status->isSuccess() && stream->errors.text.isEmpty())
            errorResult = errorText(*status);
        // The run ends once the window has had all of its output.
        stream->finishAfterOutbox = [this, stream, result = RunOutput{stream->output.text, errorResult, status}] {
            finishStream(stream, result);
        };
    }
    // Output first: what it leads to (a cancellation) holds the next read.
    deliverOutbox(stream);
    // Reads the local copy, as deliverOutbox may already have finished an ended run. For a running
    // one, exactly one of two things happens: the next read is sent or it is marked as held.
    if (running) {
        // The next read goes out at once unless the window is behind.
        if (stream->outboxCharacters < deliveryBacklogCharacters)
            readStream(stream);
        else
            stream->readHeld = true;
    }
}

// Called after each read and by its own timer. The caller must have entered the gate, since it can
// send a read or finish the run.
void QuelboHelperRunClient::deliverOutbox(const std::shared_ptr<StreamState> &stream)
{
    if (stream->delivering)
        return; // a turn is already due
    // The budget is checked between slices, so one slow onOutput call can overrun it; the
    // remaining slices then wait for a later turn.
    const auto start = std::chrono::steady_clock::now();
    while (!stream->outbox.empty() && std::chrono::steady_clock::now() - start < deliveryTurnBudget) {
        QString &first = stream->outbox.front();
        // A text of 200,000 characters goes out as three slices of 65,536 and one of 3,392.
        qsizetype end = std::min(first.size(), stream->outboxOffset + deliverySliceCharacters);
        // Stepping back by one makes this slice 65,535 characters long and lets the next one begin
        // with the pair's first half.
        if (end < first.size() && first.at(end).isLowSurrogate())
            --end; // never between the halves of a pair
        // A value, not a reference: pop_front below destroys the text that first refers to, and
        // the slice is still needed after that.
        const QString slice = stream->outboxOffset == 0 && end == first.size()
            ? first
            : first.mid(stream->outboxOffset, end - stream->outboxOffset);
        // The queue, offset and count are brought up to date before onOutput runs, so whatever the
        // callback leads to sees the slice as already delivered.
        stream->outboxCharacters -= end - stream->outboxOffset;
        if (end == first.size()) {
            stream->outbox.pop_front();
            stream->outboxOffset = 0;
        } else {
            stream->outboxOffset = end;
        }
        if (stream->onOutput)
            stream->onOutput(slice);
    }
    // A read held back while the window was behind goes out once it caught up.
    if (stream->readHeld && stream->outboxCharacters < deliveryBacklogCharacters) {
        // Cleared first, so the held read is sent once. With 1,100,000 characters waiting, one
        // full slice leaves 1,034,464, which is below the limit of 1,048,576, and the read goes
        // out.
        stream->readHeld = false;
        readStream(stream);
    }
    // Also true when the read just released found the run cancelled: finishStream has then emptied
    // the outbox, no finishAfterOutbox is set, and nothing more happens.
    if (stream->outbox.empty()) {
        // Moved out before the call, so the end runs once and the stream no longer holds a
        // function that holds the stream.
        if (auto finish = std::exchange(stream->finishAfterOutbox, nullptr))
            finish();
        return;
    }
    stream->delivering = true;
    // A zero timer lets the event loop handle waiting events, such as input and painting, before
    // the next slices.
    QTimer::singleShot(0, QCoreApplication::instance(), [this, stream] {
        // Reset first, or deliverOutbox would take this very turn for one still due and return
        // without delivering.
        stream->delivering = false;
        if (!stream->gate->enter())
            return endStream(stream, std::unexpected(Error::unavailable()));
        const auto leave = qScopeGuard([&] { stream->gate->leave(); });
        deliverOutbox(stream);
    });
}

// The caller must have entered the gate, as this uses the client. The bookkeeping is cleared
// before the future is answered, so whoever waits for the result no longer finds this run active.
void QuelboHelperRunClient::finishStream(const std::shared_ptr<StreamState> &stream, Result<RunOutput> result)
{
    // A run that ended early hands nothing more on.
    stream->outbox.clear();
    stream->outboxCharacters = 0;
    // Keeps a delivery turn that is already queued from sending a read for a closed run.
    stream->readHeld = false;
    // Only queued here; the result does not wait for the Helper to confirm the close.
    closeRunInBackground(stream->runID);
    client_.clearActiveRunIfEquals(stream->requestID);
    endStream(stream, std::move(result));
}

void QuelboHelperRunClient::closeRun(const QString &runID) const
{
    (void)runStreamRequest(QStringLiteral("v1/python/run/close"), {{QStringLiteral("runID"), runID}});
}

void QuelboHelperRunClient::closeRunInBackground(const QString &runID)
{
    // Done at once on the calling thread, so sendRunInput finds no stream from here on, even if
    // the close request goes out later.
    client_.clearActiveRunStreamIfEquals(runID);
    // The task uses the client only while it lives: once the client is gone
    // the gate is shut and nothing is sent.
    client_.requestPool()->start([this, gate = closeGate_.state(), runID] {
        if (!gate->enter())
            return;
        // Blocks this pool thread for up to the stream timeout, with the gate entered throughout.
        closeRun(runID);
        gate->leave();
    });
}

bool QuelboHelperRunClient::sendRunInput(const QString &text)
{
    const auto runID = client_.activeRunStreamID();
    if (!runID)
        return false;
    // The program reads whole lines, so a missing line end is added: "42" is sent as "42\n", in
    // Base64 "NDIK". Text already ending in one is left alone, and empty text sends a bare line
    // end.
    const QString line = text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
    const auto reply = runStreamRequest(QStringLiteral("v1/python/run/input"),
                                        {{QStringLiteral("runID"), *runID},
                                         {QStringLiteral("input"), QString::fromLatin1(line.toUtf8().toBase64())}});
    if (!reply) {
        ALog(quelboHelperClientLog()).log(QStringLiteral("[Helper] Failed to send program input: ") + reply.error().errorDescription(),
                           QuelboLogLevel::warning);
        return false;
    }
    return true;
}

bool QuelboHelperRunClient::stopActiveRun()
{
    // Marked before the request is sent, because the run's own end may arrive before the answer to
    // the stop, and its status depends on the mark.
    const std::optional<QString> requestID = client_.markActiveRunStopped();
    if (!requestID)
        return false;
    return sendStop(*requestID);
}

bool QuelboHelperRunClient::stopRun(const QString &requestID)
{
    // Marked first for the same reason as in stopActiveRun. The active run is not consulted, so
    // this also reaches a run that is no longer the active one.
    client_.markRunStopped(requestID);
    return sendStop(requestID);
}

// False covers an unreachable Helper, a status other than 200, an unreadable reply and a Helper
// that stopped nothing, so it does not prove that the program is still running.
bool QuelboHelperRunClient::sendStop(const QString &requestID)
{
    const auto reply = client_.send(client_.makeJsonRequest(QStringLiteral("v1/process/stop"), QStringLiteral("POST"),
                                                            {{QStringLiteral("requestID"), requestID}}, stopTimeout));
    if (!reply) {
        ALog(quelboHelperClientLog()).log(QStringLiteral("[Helper] Failed to stop active helper run: ") + reply.error().errorDescription(),
                           QuelboLogLevel::warning);
        return false;
    }
    if (reply->response.statusCode != 200)
        return false;
    auto decoded = QuelboJson::decode<StopResponse>(reply->body);
    if (!decoded) {
        ALog(quelboHelperClientLog()).log(QStringLiteral("[Helper] Failed to stop active helper run: ")
                               + Error::decodingFailed(decoded.error()).errorDescription(),
                           QuelboLogLevel::warning);
        return false;
    }
    ALog(quelboHelperClientLog()).log(QStringLiteral("[Helper] Stop response: %1 %2")
                           .arg(decoded->stopped ? QStringLiteral("true") : QStringLiteral("false"), decoded->message),
                       QuelboLogLevel::debug);
    return decoded->stopped;
}

QuelboHelperRunClient::Result<QuelboHelperRunClient::ProjectTaskResult>
QuelboHelperRunClient::runProjectTask(const QString &task, const QUrl &projectFolder,
                                      const QList<QString> &arguments, bool tracked,
                                      const std::optional<QString> &customInterpreterPath)
{
    const QString requestID = QuelboHelperFamilySupport::newRequestID();
    // An untracked task leaves the record alone, so stopActiveRun still reaches whatever was
    // active before it.
    if (tracked)
        client_.setActiveRunID(requestID);
    auto result = [&]() -> Result<ProjectTaskResult> {
        QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                         {QStringLiteral("task"), task},
                         {QStringLiteral("arguments"), QuelboJson::toValue(arguments)},
                         {QStringLiteral("requestID"), requestID}};
        if (customInterpreterPath)
            body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);
        const auto decoded = waitForRun(QStringLiteral("v1/project/task"), body, QuelboHelperReplyPolicy::strict);
        if (!decoded)
            return std::unexpected(decoded.error());
        // A task that failed in the Helper is still a result.
        return ProjectTaskResult{decoded->ok,
                                 decoded->exitCode,
                                 decoded->stdoutText,
                                 decoded->stderrText,
                                 decoded->pythonExecutable,
                                 decoded->virtualEnvironment,
                                 tracked && client_.takeStoppedRun(requestID)};
    }();
    if (tracked)
        client_.clearActiveRunIfEquals(requestID);
    return result;
}

// Checks the environment first, so that missing tools give a message the user can act on before a
// run is requested. The same environment later fills in the interpreter and virtual environment if
// the reply lacks them.
QuelboHelperRunClient::Result<QuelboHelperRunClient::CoverageRunResult>
QuelboHelperRunClient::runCoverage(const QUrl &projectFolder, const std::optional<QUrl> &currentFile,
                                   bool usePytest, const std::optional<QString> &customInterpreterPath,
                                   const std::optional<QString> &givenRequestID)
{
    const QString requestID = givenRequestID.value_or(QuelboHelperFamilySupport::newRequestID());
    client_.setActiveRunID(requestID);
    auto result = [&]() -> Result<CoverageRunResult> {
        const auto environment = client_.environment().projectEnvironment(projectFolder, false, customInterpreterPath);
        if (!environment)
            return std::unexpected(environment.error());
        // Names are compared in lower case, so "PyTest" counts as pytest. An environment without a
        // package list counts as one with nothing installed.
        QSet<QString> installed;
        for (const QString &name : environment->installedPackages.value_or(QList<QString>{}))
            installed.insert(name.toLower());
        auto installFailed = [](const char *text) {
            return std::unexpected(Error::make(QuelboExternalHelperErrorCode::installFailed, QString::fromUtf8(text)));
        };
        if (!installed.contains(QStringLiteral("coverage")))
            return installFailed("coverage.py is not installed in the project environment. Install the test tools, "
                                 "then run coverage again.");
        if (usePytest && !installed.contains(QStringLiteral("pytest")))
            return installFailed("pytest is not installed in the project environment. Install the test tools, then "
                                 "run coverage again.");
        // Only pytest can do without a file. With pytest, a current file that was given is still
        // checked and sent.
        if (!usePytest && !currentFile)
            return installFailed("Open a Python file or install pytest before running coverage.");

        QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                         {QStringLiteral("usePytest"), usePytest},
                         {QStringLiteral("requestID"), requestID}};
        if (currentFile) {
            // A sibling folder sharing the name's start, a link out of the
            // project, or the project itself, is outside.
            const auto relative = QuelboPathContainment::relativePath(currentFile->path(), projectFolder.path());
            // For project /p/app, the file /p/app/tests/test_a.py is sent as tests/test_a.py.
            // /p/app2/x.py has no relative path and /p/app itself gives an empty one, and both are
            // refused.
            if (!relative || relative->isEmpty())
                return std::unexpected(Error::invalidResponse());
            body.insert(QStringLiteral("currentFilePath"), *relative);
        }
        if (customInterpreterPath)
            body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);

        const auto decoded = waitForRun(QStringLiteral("v1/project/coverage"), body, QuelboHelperReplyPolicy::versioned);
        if (!decoded)
            return std::unexpected(decoded.error());
        // Checked before the conversion below, which would change the number: 4294967295 would
        // turn into -1 and is refused instead.
        if (decoded->exitCode < std::numeric_limits<qint32>::min() || decoded->exitCode > std::numeric_limits<qint32>::max())
            return std::unexpected(Error::invalidResponse());

        // Blank streams are left out, so no stray line end is added: "5 passed" with an empty
        // standard error stays "5 passed". Streams that are kept are joined untrimmed.
        QList<QString> parts;
        for (const QString &part : {decoded->stdoutText, decoded->stderrText}) {
            if (!part.trimmed().isEmpty())
                parts.append(part);
        }
        // A run whose tests fail is a result; the reply's "ok" is not read.
        return CoverageRunResult{qint32(decoded->exitCode),
                                 parts.join(QLatin1Char('\n')),
                                 decoded->pythonExecutable.value_or(environment->pythonExecutable),
                                 decoded->virtualEnvironment ? decoded->virtualEnvironment
                                                             : environment->virtualEnvironment,
                                 client_.stoppedRunIDs().contains(requestID),
                                 decoded->coverageJSON};
    }();
    // After the lambda, whose result still reads the stopped mark.
    client_.clearActiveRunIfEquals(requestID);
    client_.takeStoppedRun(requestID);
    return result;
}

QJsonObject QuelboHelperRunClient::runRequestBody(const QString &code, const QString &projectPath,
                                                  const std::optional<QString> &filename,
                                                  const std::optional<QuelboRunRequestConfiguration> &configuration,
                                                  bool includesEntryPoint,
                                                  const std::optional<QString> &customInterpreterPath)
{
    QuelboJson::Writer body;
    body.set("code", code).set("projectPath", projectPath).set("filename", filename);
    // Without a configuration none of these keys is sent, and includesEntryPoint has no effect.
    if (configuration) {
        body.set("arguments", configuration->arguments)
            .set("workingDirectoryPath", configuration->workingDirectoryPath)
            .set("environmentVariables", configuration->environmentVariables);
        if (includesEntryPoint)
            body.set("scriptRelativePath", configuration->scriptRelativePath).set("moduleName", configuration->moduleName);
    }
    body.set("customInterpreterPath", customInterpreterPath);
    return body.object();
}
