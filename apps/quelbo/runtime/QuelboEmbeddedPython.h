#pragma once

#include "QuelboRunRouting.h"
#include "QuelboEmbeddedRunTypes.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/helper_protocol/QuelboHelperInterpreterChoice.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QuelboHelperClient;
class QuelboPythonWorker;

// The runner of the CPython interpreter inside the application process. One
// instance per process (shared()); the interpreter is set up once and never
// finalised, and its namespace persists from run to run.
//
// Threads: every operation is called on the main thread and none of them
// waits for the interpreter lock there. A run executes on its own worker
// thread (its set-up included), output is read by a reader thread, and
// results come back to the main thread through queued calls, so the event
// loop stays live. One run holds the interpreter at a time; later ones wait.
class QuelboEmbeddedPython : public QObject {
    Q_OBJECT
public:
    using TextCallback = std::function<void(const QString &)>;
    using RunResult = std::expected<QuelboEmbeddedRunOutput, QuelboEmbeddedPythonFailure>;
    using ScriptResult = std::expected<QuelboUserCodeOutput, QuelboUserCodeFailure>;
    using PipResult = std::expected<void, QuelboPipFailure>;

    static QuelboEmbeddedPython &shared();

    // Launch-time set-up (resources, search path, interpreter, namespace).
    void initializePython();
    bool isInitialized() const;

    // Runs code on a worker thread. interactive: output through pipes,
    // forwarded as it arrives, with input prompts; otherwise output goes to
    // two files in a private temporary folder and is read at the end.
    // Runs wait for the one before them; a tool run (not interactive) asked
    // for while the user's program runs fails with busyWithProgram.
    // Cancelling the future stops the run (or drops it while it waits).
    QFuture<RunResult> runCode(const QString &code, bool interactive, const std::optional<QString> &scriptPath,
                                    const std::optional<QuelboRunConfiguration> &configuration, bool presentationFlag,
                                    TextCallback onOutput, TextCallback onPrompt);

    // The single entry for running the user's code: decides between the
    // embedded console, the embedded interpreter and Quelbo Helper. The
    // embedded road runs in the Python worker process (QuelboPythonWorker)
    // unless this process is itself the one that hosts the runs.
    QFuture<ScriptResult> runUserCode(const QString &code, const std::optional<QString> &scriptPath,
                                             const std::optional<QuelboRunConfiguration> &configuration,
                                             bool sendsConfigurationTarget, const QuelboRunProjectContext &project,
                                             TextCallback onOutput, TextCallback onPrompt);

    // A tool's script (tests, coverage, linters, refactoring): in a worker
    // process of its own, beside the user's program, so that nothing of a
    // project is ever imported into this process; in this process only where
    // it runs the user's code itself. The project's packages folder is on
    // the path only for a trusted project. Called on the main thread.
    // toolRunId: set to the run's number for stopToolScript (0 in this process).
    QFuture<RunResult> runToolScript(const QString &script, const std::optional<QString> &projectRoot, quint64 *toolRunId);
    // Stops that tool script alone (ending its worker when it does not stop).
    void stopToolScript(quint64 toolRunId);

    // Starts the worker process for the user's code now, so the first run
    // finds it warm, and keeps one warm from here on.
    void prepareWorker();
    // True in the processes that run the user's code themselves (the worker
    // program and the developer run tool): no worker process is used.
    void setRunsUserCodeInProcess(bool inProcess) { userCodeInProcess_ = inProcess; }
    // In the worker process: a run's standard output is only handed on to
    // the window, which keeps the run's copy, so none is kept here (the
    // result's standard output text stays empty).
    void setForwardsRunOutput(bool forwards) { forwardsRunOutput_ = forwards; }

    // Hands the waiting program one line (without its line end).
    void submitInput(const QString &text);
    // Stops the user's current run: its threads are interrupted, its child
    // processes ended, and a worker blocked where the interpreter cannot reach
    // it is left behind, so the run ends within a second. Only a worker inside
    // one long call holding the interpreter lock keeps the next run waiting.
    void forceStop();

    bool isExecuting() const { return isExecuting_; }
    std::optional<QString> currentExecutingFile() const { return currentExecutingFile_; }
    // True from a recognised prompt until input is written or the run is stopped.
    bool isWaitingForInput() const { return waitingForInput_; }
    // While an onPrompt handler runs: the prompt as the program wrote it,
    // which the handler is given trimmed; empty at any other time.
    const QString &promptAsWritten() const { return promptAsWritten_; }
    // True while a run (stopped or not) holds the interpreter.
    bool hasLiveWorker() const;
    // The text a run gets when it waits for a stopped program that is inside
    // one long call the interpreter cannot interrupt.
    static QString stuckStopMessage();

    void setConsolePresenter(std::weak_ptr<QuelboConsolePresenting> presenter) { consolePresenter_ = std::move(presenter); }
    void setFolders(QuelboEmbeddedPythonFolders folders) { folders_ = std::move(folders); }
    const QuelboEmbeddedPythonFolders &folders() const { return folders_; }
    void setHelperBridge(QuelboRunHelperBridge bridge) { helper_ = std::move(bridge); }
    // The runner starts with no road to a Helper (every run is local); this
    // is the road over a client, which must outlive the bridge.
    static QuelboRunHelperBridge helperBridge(QuelboHelperClient &helper);

    // "Python 3.11.x"; empty before set-up.
    QString pythonVersionText();
    // What the project store's snapshot asks of the embedded interpreter.
    static QuelboProjectStore::EmbeddedRuntime projectStoreRuntime();
    // Copies pip from the "pip-bundle" resource into the user site-packages
    // folder when it is not there yet; the copying runs off the main thread.
    QFuture<PipResult> ensurePipInstalled();
    // Package names of the embedded interpreter's packages folders (bundled,
    // toolchain, then the project's or the user's), or of the project's
    // .venv's site-packages, read from the folders without asking Python.
    QStringList installedPackages(bool fromProjectEnvironment) const;
    static std::expected<QStringList, QString> listInstalledPackages(const QString &folder);
    static std::optional<QString> packageName(const QString &metadataPath);

    // The packages folder a run in the project may import from: the
    // project's .quelbo-packages/site-packages when it is there and the
    // project is trusted; nothing otherwise.
    static std::optional<QString> trustedProjectPackages(const std::optional<QString> &projectRoot);

    // The module search path the set-up uses, in order, with the set-up's log
    // lines; empty when the standard library is missing.
    struct SearchPath {
        QString stdlib;
        QStringList paths;
    };
    static std::optional<SearchPath> moduleSearchPath(const QString &resourceRoot,
                                                      const std::optional<QString> &toolchainPython,
                                                      const std::optional<QString> &projectSitePackages,
                                                      const std::optional<QString> &userSitePackages,
                                                      bool logs = true);

    // This runtime as a separate process starts it (the Helper, for a
    // project in embedded mode): the interpreter the set-up names as
    // sys.executable, its home and the search path a run in the project
    // has. Nothing when the standard library is missing.
    std::optional<QuelboHelperWire::BundledRuntime> bundledRuntime(const std::optional<QString> &projectRoot) const;
    // The choice of interpreter a request about the project carries.
    std::optional<QuelboHelperWire::InterpreterChoice> interpreterChoice(const QuelboProject &project,
                                                                         const std::optional<QString> &projectRoot) const;

private:
    QuelboEmbeddedPython();
    ~QuelboEmbeddedPython() override;

    struct Run;
    struct Python;
    void initREPLSession();
    void installRuntimeSupport();
    void startNext();
    void start(const std::shared_ptr<Run> &run);
    void startWorker(const std::shared_ptr<Run> &run);
    void startReader(const std::shared_ptr<Run> &run, int outFd, int errFd);
    void drainCapture(const std::shared_ptr<Run> &run);
    void handleStdoutData(const std::shared_ptr<Run> &run, const QString &text);
    void handleStderrData(const std::shared_ptr<Run> &run, const QString &text);
    void workerFinished(const std::shared_ptr<Run> &run);
    void finishIfDone(const std::shared_ptr<Run> &run);
    void complete(const std::shared_ptr<Run> &run, RunResult result);
    void stopRun(const std::shared_ptr<Run> &run);
    void interrupt(const std::shared_ptr<Run> &run, bool insist);
    void settleStop(const std::shared_ptr<Run> &run);
    void leaveBehind(const std::shared_ptr<Run> &run);
    void pressLeftBehind();

    QuelboPythonWorker &worker();
    bool runsUserCodeInWorker() const;
    void runInWorker(const QString &code, const std::optional<QString> &scriptPath,
                     const std::optional<QuelboRunConfiguration> &configuration, TextCallback onOutput,
                     TextCallback onPrompt, const std::optional<QString> &projectRoot,
                     std::function<void(RunResult)> done);

    std::unique_ptr<Python> py_;
    std::unique_ptr<QuelboPythonWorker> worker_;
    std::unique_ptr<QuelboPythonWorker> toolWorker_;
    bool userCodeInProcess_ = false;
    bool forwardsRunOutput_ = false;
    std::shared_ptr<Run> run_;                  // the run holding the interpreter
    QList<std::shared_ptr<Run>> queue_;         // runs waiting for it
    QList<std::shared_ptr<Run>> leftBehind_;    // stopped workers still blocked
    bool pressingLeftBehind_ = false;
    bool waitingForInput_ = false;
    QString promptAsWritten_;
    bool isExecuting_ = false;
    std::optional<QString> currentExecutingFile_;
    std::weak_ptr<QuelboConsolePresenting> consolePresenter_;
    QuelboEmbeddedPythonFolders folders_;
    QuelboRunHelperBridge helper_;
};
