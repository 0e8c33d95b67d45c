#pragma once

#include "apps/quelbo/helper_client/QuelboHelperCancellation.h"
#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "apps/quelbo/helper_client/QuelboHelperCloseGate.h"
#include "libs/helper_protocol/QuelboHelperRunTypes.h"
#include "libs/utilities/QuelboExitStatus.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The fields of a run configuration that a run request carries.
struct QuelboRunRequestConfiguration {
    QList<QString> arguments;
    std::optional<QString> workingDirectoryPath;
    QMap<QString, QString> environmentVariables;
    std::optional<QString> scriptRelativePath;
    std::optional<QString> moduleName;
};

// The run requests of the Helper client: Python runs, project tasks and
// coverage. Each keeps the client's run bookkeeping, so stopActiveRun
// reaches whichever is pending.
class QuelboHelperRunClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using RunResponse = QuelboHelperWire::RunResponse;
    using StopResponse = QuelboHelperWire::StopResponse;
    using RunCancellation = std::shared_ptr<QuelboHelperCancellation>;
    // (standard output, error text), and how the program ended when the
    // Helper told.
    struct RunOutput : std::pair<QString, QString> {
        RunOutput() = default;
        RunOutput(QString standardOutput, QString errorText, std::optional<QuelboExitStatus> status = std::nullopt)
            : std::pair<QString, QString>(std::move(standardOutput), std::move(errorText)), exitStatus(status)
        {
        }
        std::optional<QuelboExitStatus> exitStatus;
    };
    using ProjectTaskResult = QuelboHelperWire::ProjectTaskResult;
    using CoverageRunResult = QuelboHelperWire::CoverageRunResult;

    // --- Python runs ----------------------------------------------------------
    // Streams the run and answers through the future; no thread waits for
    // another meanwhile. The start (and, for a Helper without streaming, the
    // whole buffered run) goes to the client's pool; every read is sent
    // without waiting and its reply is handled on the main thread, where
    // onOutput gets new output (at most every 0.1 s) and onIdle a call after
    // two quiet reads, each before the next read goes out. Cancelling stops
    // before the next read; the run is then closed in the background.
    QFuture<Result<RunOutput>> runPythonStreaming(const QString &code, const QUrl &projectFolder,
                                                  const std::optional<QString> &filename,
                                                  const std::optional<QuelboRunRequestConfiguration> &configuration,
                                                  bool includesEntryPoint,
                                                  const std::optional<QString> &customInterpreterPath,
                                                  const std::function<void(const QString &)> &onOutput,
                                                  const std::function<void()> &onIdle = {},
                                                  const RunCancellation &cancellation = {});
    // One request that returns when the program has ended (up to 1800 s).
    // The request ID, when given, is the one stopRun reaches it by.
    Result<RunOutput> runPythonBuffered(const QString &code, const QUrl &projectFolder,
                                        const std::optional<QString> &filename,
                                        const std::optional<QuelboRunRequestConfiguration> &configuration,
                                        bool includesEntryPoint, const std::optional<QString> &customInterpreterPath,
                                        const std::optional<QString> &requestID = std::nullopt);
    Result<QJsonObject> runStreamRequest(const QString &path, const QJsonObject &body) const;
    // Types a line into the streaming run; false when there is none or the
    // Helper refused it.
    bool sendRunInput(const QString &text);
    void closeRun(const QString &runID) const;
    // Sends the close from a pool thread, only while this client lives.
    void closeRunInBackground(const QString &runID);
    // Stops whatever the active run is; the Helper's "stopped" answer.
    bool stopActiveRun();
    // Stops the run sent with this request ID, and no other; the Helper's
    // "stopped" answer.
    bool stopRun(const QString &requestID);
    static QJsonObject runRequestBody(const QString &code, const QString &projectPath,
                                      const std::optional<QString> &filename,
                                      const std::optional<QuelboRunRequestConfiguration> &configuration,
                                      bool includesEntryPoint, const std::optional<QString> &customInterpreterPath);

    // --- Project tasks ----------------------------------------------------------
    // A tracked task is the active run while it is pending, so stopActiveRun
    // reaches it.
    Result<ProjectTaskResult> runProjectTask(const QString &task, const QUrl &projectFolder,
                                             const QList<QString> &arguments, bool tracked,
                                             const std::optional<QString> &customInterpreterPath);

    // --- Coverage ---------------------------------------------------------------
    // Tests under pytest, or the current file alone, under coverage.py. The
    // request ID, when given, is the one stopRun reaches it by.
    Result<CoverageRunResult> runCoverage(const QUrl &projectFolder, const std::optional<QUrl> &currentFile,
                                          bool usePytest, const std::optional<QString> &customInterpreterPath,
                                          const std::optional<QString> &requestID = std::nullopt);

private:
    struct StreamState;
    struct StreamRead;
    // Sends the stream's next read and handles its reply on the main thread.
    void readStream(const std::shared_ptr<StreamState> &stream);
    // Decodes one read's reply (on the pool: only the read under way uses the stream's decoders).
    static Result<StreamRead> decodeStreamRead(StreamState &stream, const Result<QJsonObject> &read);
    // Handles one read: queues its output for the window, then reads again or ends.
    void handleStreamRead(const std::shared_ptr<StreamState> &stream, const Result<StreamRead> &read);
    // Hands queued output on a slice at a time, a turn of the event loop at
    // a time; sends a held read and ends a finished run once it may.
    void deliverOutbox(const std::shared_ptr<StreamState> &stream);
    // Ends the run: closes it and clears the run bookkeeping, then answers.
    void finishStream(const std::shared_ptr<StreamState> &stream, Result<RunOutput> result);
    // Answers the stream's future.
    static void endStream(const std::shared_ptr<StreamState> &stream, Result<RunOutput> result);

    // Asks the Helper to stop the request; its "stopped" answer.
    bool sendStop(const QString &requestID);
    // POSTs a request that answers when its program has ended (up to 1800 s)
    // and decodes the reply.
    Result<RunResponse> waitForRun(const QString &path, const QJsonObject &body, QuelboHelperReplyPolicy policy) const;

    // Last member: the first to go, so background closes finish (or never
    // start) while the rest of the client still exists.
    QuelboHelperCloseGate closeGate_;
};
