#pragma once

#include "QuelboDebugSessionError.h"
#include "QuelboDebuggerFramesFilter.h"

#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QMap>
#include <QPromise>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;
class QuelboHelperClient;
namespace QuelboHelperWire {
struct DebugOutput;
}

// The window's visual debugger: a Debug Adapter Protocol client that talks
// to the debug adapter Quelbo Helper runs for the project, over the Helper's
// debug channel (one whole JSON message per write, messages read back by
// cursor). It numbers and times out its requests, drives a session from
// launch to its end, and publishes the paused program's stack and variables.
// The program's child Python processes are debugged too, each through a
// connection of its own to the same adapter.
// Main thread only; every asynchronous step checks the session generation
// and does nothing once the model is gone.
class QuelboVisualDebugSession : public QuelboDebugSessionModel {
    Q_OBJECT
public:
    template <class T>
    using Result = std::expected<T, QuelboDebugSessionError>;

    // What a launch needs.
    struct Launch {
        QUrl projectURL;
        QUrl workingDirectoryURL;
        QUrl programURL;
        // Set: the module runs as `python -m`, as a run of the configuration does.
        std::optional<QString> moduleName;
        QStringList arguments;
        QMap<QString, QString> environment;
        std::optional<QString> customInterpreterPath;
        // The interpreter's own import path (the bundled runtime's), which
        // follows the program's; empty for an interpreter that needs none.
        QStringList interpreterImportPath;
        QString debugpyPath; // the toolchain's python packages folder
        // Set by start(): the folder of the start-up module that gives the
        // program its standard input, and the pipe it reads.
        QString startupFolder;
        QString inputPipe;
        QList<QuelboBookmark> breakpoints;
        // Set by start(): whether the Helper opens sessions for the
        // program's child processes, so the adapter may offer them.
        bool followsChildProcesses = false;
    };

    static constexpr int requestTimeoutMilliseconds = 10000;

    explicit QuelboVisualDebugSession(QuelboHelperClient &client, QObject *parent = nullptr);
    // Closes the session still attached, off the main thread.
    ~QuelboVisualDebugSession() override;

    // A maker for the workspace model's services.
    static std::function<std::unique_ptr<QuelboDebugSessionModel>()> factory(QuelboHelperClient &client);

    // The adapter's "launch" arguments: the program or module with its
    // arguments, folder and environment, as a run of the same configuration
    // starts it.
    static QJsonObject launchArguments(const Launch &launch);

    // ---- Sessions ------------------------------------------------------------
    // Stops what is attached, then opens a Helper debug session and goes
    // through the handshake, the breakpoints and the configuration. The
    // result is the failure, also shown in state and statusMessage.
    QFuture<Result<void>> start(const Launch &launch);
    QFuture<void> stop() override;
    void toggleVariable(const QString &id) override;
    bool acceptsProgramInput() const override;
    void submitProgramInput(const QString &text) override;

    // ---- Requests ----------------------------------------------------------------
    // Requests go to the process whose stop is shown (the program's own
    // until a child process stops). The response's body (empty when it has
    // none); fails on rejection, time-out, a failed write, or the end of the
    // session.
    QFuture<Result<QJsonObject>> request(const QString &command, const QJsonObject &arguments,
                                         int timeoutMilliseconds = requestTimeoutMilliseconds);
    // For requests whose response nobody awaits: finishes once the Helper
    // has accepted the write.
    QFuture<Result<void>> send(const QString &command, const QJsonObject &arguments);

    // ---- Inspection and commands ---------------------------------------------------
    QFuture<void> refreshPausedState();
    QFuture<void> loadVariables(qint64 frameID) override;
    // Evaluates in the selected frame while paused; the result or the error
    // goes to the transcript and to the caller. Running, nothing is sent.
    QFuture<Result<QString>> evaluate(const QString &expression);
    // "continue", "next", "stepIn", "stepOut" for the process whose stop is
    // shown: it is marked running at once, and another stopped process, if
    // any, is shown.
    void sendExecutionCommand(const QString &command, const QJsonObject &arguments);
    // Run to Cursor: a breakpoint on that line until the next stop or the
    // end, then continue.
    void runToLine(const QUrl &fileURL, qint64 line);

    // ---- Breakpoints ------------------------------------------------------------------
    void updateBreakpoints(const QList<QuelboBookmark> &breakpoints, const QUrl &fileURL) override;

    // ---- Inspection for tests ------------------------------------------------------------
    std::optional<QString> sessionID() const { return sessionID_; }
    // The Helper sessions of the debugged processes, the program's first.
    QStringList processSessionIDs() const;
    // How many of the debugged processes are stopped now.
    qsizetype stoppedProcessCount() const;
    qint64 nextSequence() const { return nextSequence_; }
    // The pause count and length of the wait for "initialized" (100 of 50 ms).
    void setInitializedWait(int pauses, int pauseMilliseconds);
    // The time-out every caller gives its requests.
    void setRequestTimeout(int milliseconds) { requestTimeout_ = milliseconds; }

private:
    struct PendingResponse {
        QString sessionID;
        std::shared_ptr<QPromise<Result<QJsonObject>>> promise;
        QTimer *timeout = nullptr;
    };
    using ReaderToken = std::shared_ptr<bool>; // true once the read loop is cancelled

    // One debugged process: the program, through the adapter's own Helper
    // session, or one of its child processes, through a connection of its
    // own to the adapter. Each has its read loop, its handshake and its stop.
    struct Process {
        bool child = false;
        qint64 cursor = 0;
        qint64 stderrCursor = 0;
        QString lastAdapterStderr;
        ReaderToken reader;
        bool initialized = false;           // the adapter sent "initialized"
        std::optional<qint64> processID;    // the system's, once known
        std::optional<QString> stopReason;  // set while it is stopped
        std::optional<qint64> stoppedThread;
    };

    // The process requests go to: the one whose stop is shown, else the program.
    std::optional<QString> target() const;
    Process *process(const QString &sessionID);
    QFuture<Result<QJsonObject>> requestTo(const QString &sessionID, const QString &command, const QJsonObject &arguments,
                                           int timeoutMilliseconds);
    QFuture<Result<void>> sendTo(const QString &sessionID, const QString &command, const QJsonObject &arguments);
    std::expected<QByteArray, QuelboDebugSessionError> encodeRequest(qint64 sequence, const QString &command,
                                                                     const QJsonObject &arguments) const;
    void resolve(PendingResponse pending, const Result<QJsonObject> &result);
    std::optional<PendingResponse> takePending(qint64 sequence);
    // Fails what waits for an answer, from one process or, with none, from all.
    void failPendingResponses(const QuelboDebugSessionError &error, const std::optional<QString> &sessionID = std::nullopt);

    void startReader(const QString &sessionID);
    void cancelReaders();
    void readNext(const QString &sessionID, ReaderToken token);
    void applyRead(const QString &sessionID, const QuelboHelperWire::DebugOutput &reply);
    void handleAdapterMessage(const QString &sessionID, const QByteArray &bytes);
    void handleEvent(const QString &sessionID, const QString &event, const QJsonObject &body);
    void closeInBackground(const QString &sessionID) const;
    QFuture<void> tearDownSession();

    // ---- Stops of several processes -------------------------------------------------------
    void showStop(const QString &sessionID);
    // The process runs on; the shown stop moves to another stopped process, if any.
    void resumeProcess(const QString &sessionID);
    // Shows the stop of a stopped process, the program's first; false when none is stopped.
    bool showAnotherStop();
    QString processName(const QString &sessionID) const;

    // ---- Child processes ----------------------------------------------------------------------
    // The adapter offers a child process of the program on a port: it gets
    // a session of its own, the same breakpoints, and runs on.
    void attachChild(const QString &offeredBy, const QJsonObject &attachArguments);
    void continueChildStart(const QString &sessionID, const QJsonObject &attachArguments, QUuid generation);
    void failChildStart(const QString &sessionID, QUuid generation, const QuelboDebugSessionError &error);
    void endChild(const QString &sessionID);

    // The client's "initialize", the same for the program and its children.
    static QJsonObject initializeArguments();
    void prepareLaunch(const QUrl &projectURL);
    void continueStart(const Launch &launch, QUuid generation, std::shared_ptr<QPromise<Result<void>>> promise);
    void waitForInitialized(const QString &sessionID, int pausesLeft, std::function<void(Result<void>)> done);
    void failStart(QUuid generation, std::shared_ptr<QPromise<Result<void>>> promise, const QuelboDebugSessionError &error);
    void finishSession(std::optional<qint32> exitCode);
    void failSession(const QString &text);
    // The common end of both: waiting requests fail, the Helper session
    // closes, the workspace model hears of it.
    void endSession(const QuelboDebugSessionError &waitingError, const std::optional<QString> &message);

    void loadScope(const QString &sessionID, qint64 frameID, std::shared_ptr<QList<QJsonObject>> scopes, qsizetype index,
                   std::shared_ptr<QList<QuelboDebugVariable>> collected, std::shared_ptr<QPromise<void>> done);
    QString relativePath(const QUrl &fileURL) const;
    void restoreTemporaryBreakpoint();
    QFuture<Result<void>> sendAllBreakpoints(const QString &sessionID, const QList<QuelboBookmark> &breakpoints);
    QFuture<Result<void>> setBreakpoints(const QString &sessionID, const QUrl &fileURL, const QList<QuelboBookmark> &breakpoints);
    void setBreakpointFiles(QString sessionID, QStringList paths, QList<QuelboBookmark> breakpoints,
                            std::shared_ptr<QPromise<Result<void>>> done);

    QuelboHelperClient *client_ = nullptr;
    std::optional<QString> sessionID_;         // the program's: the adapter's own session
    std::optional<QString> teardownSessionID_;
    std::optional<QString> stoppedSessionID_; // the session a Stop is ending
    std::map<QString, Process> processes_;     // by Helper session
    std::optional<QString> shownStop_;         // the process whose stop is shown
    qint64 nextSequence_ = 1;
    std::map<qint64, PendingResponse> pendingResponses_;
    QUuid sessionGeneration_ = QUuid::createUuid();
    std::optional<QUrl> projectURL_;
    std::optional<QUrl> temporaryBreakpointFile_; // the file of a Run to Cursor breakpoint
    std::optional<QString> temporaryBreakpointProcess_;
    int requestTimeout_ = requestTimeoutMilliseconds;
    int initializedPauses_ = 100;
    int initializedPauseMilliseconds_ = 50;
    QuelboDebuggerFramesFilter errorFrames_; // the program's standard error, without the debugger's frames
    // The program's standard input: a pipe in a folder of this session's
    // own, and the end this side writes.
    std::unique_ptr<QTemporaryDir> inputFolder_;
    int inputWriter_ = -1;
    bool makeProgramInput(Launch &launch);
    void closeProgramInput();
};
