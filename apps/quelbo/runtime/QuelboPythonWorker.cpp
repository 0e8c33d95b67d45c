/*
 * Runs Python code in a separate worker process, one run at a time, and reports each run through a
 * future. Runs wait in queue_ until startNext() moves the first to run_ and writes its request to
 * the worker as a frame; readReplies() takes the answering frames, and complete() finishes the
 * promise and starts the next. Stopping first asks the worker, then kills its process group after
 * a grace period. The queue, the current run and the process are kept without a lock, so calls
 * belong on the object's own thread.
 */
#include "QuelboPythonWorker.h"

#include "QuelboPythonWorkerFrames.h"
#include "libs/utilities/QuelboExitStatus.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/runtime/QuelboRuntimeLogging.h"
#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace Frames = QuelboPythonWorkerFrames;

namespace {

void logError(const QString &message) { ALog(quelboRuntimeLog()).log(message, QuelboLogLevel::error); }

// A stop is a normal result with stopped set, not an error.
QuelboPythonWorker::RunResult stoppedResult()
{
    QuelboEmbeddedRunOutput output;
    output.stopped = true;
    return output;
}

} // namespace

// Held by shared_ptr: first in queue_, then in run_. readReplies() keeps its own reference, so a
// callback that ends the run does not destroy it while it is in use.
struct QuelboPythonWorker::Run {
    quint64 id = 0;
    QByteArray request;
    std::optional<QString> projectSitePackages;
    TextCallback onOutput;
    PromptCallback onPrompt;
    QPromise<RunResult> promise;
    bool stopped = false;
    bool tool = false;
    QuelboTrimmedOutput stdoutBuffer;
    QString toolStdout;  // a tool's output, kept whole
    QString stderrText;
};

QuelboPythonWorker::QuelboPythonWorker(QObject *parent) : QObject(parent) {}

QuelboPythonWorker::~QuelboPythonWorker()
{
    // Ends the whole process group; QProcess's own destructor would kill the worker process alone.
    killProcess();
}

QString QuelboPythonWorker::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/quelbo-python-worker");
}

// Read by startProcess() only: a worker already running keeps the path it was started with.
void QuelboPythonWorker::setUserSitePackages(const std::optional<QString> &userSitePackages)
{
    userSitePackages_ = userSitePackages;
}

void QuelboPythonWorker::prepare()
{
    // From here on an idle worker is kept ready, so that a run need not wait for one to start.
    keepsWarm_ = true;
    if (!process_)
        startProcess();
}

void QuelboPythonWorker::startProcess()
{
    auto *process = new QProcess(this);
    process->setProgram(programPath());
    QStringList arguments;
    if (userSitePackages_)
        arguments << QStringLiteral("--user-site-packages") << *userSitePackages_;
    if (projectSitePackages_)
        arguments << QStringLiteral("--project-site-packages") << *projectSitePackages_;
    process->setArguments(arguments);
    // Standard output carries the frames; the worker's own error stream goes to the application's
    // instead of mixing with them.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its own process group, so Stop can end the program's children with it;
    // and it ends when the window does.
    process->setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { readReplies(process); });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        processEnded(process, exitCode, status);
    });
    // QProcess emits no finished() when a start fails. Other errors are left to finished(), so
    // that a run is not ended twice.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded(process, -1, QProcess::NormalExit);
    });
    // Set before start(), because a failed start can be reported from inside it and processEnded()
    // compares against process_.
    process_ = process;
    replies_.clear();
    process->start();
}

QFuture<QuelboPythonWorker::RunResult> QuelboPythonWorker::runTool(const QString &script,
                                                                   const std::optional<QString> &projectSitePackages,
                                                                   quint64 *id)
{
    // Ids start at 1, so 0 can mean that there is no run to stop.
    static quint64 nextId = 0;
    auto run = std::make_shared<Run>();
    run->id = ++nextId;
    if (id)
        *id = run->id;
    run->tool = true;
    run->projectSitePackages = projectSitePackages;
    run->request = QJsonDocument(QJsonObject{{QStringLiteral("code"), script}, {QStringLiteral("tool"), true}})
                       .toJson(QJsonDocument::Compact);
    run->promise.start();
    QFuture<RunResult> future = run->promise.future();
    queue_.append(run);
    startNext();
    return future;
}

QFuture<QuelboPythonWorker::RunResult> QuelboPythonWorker::run(const QString &code,
                                                               const std::optional<QString> &scriptPath,
                                                               const std::optional<QuelboRunConfiguration> &configuration,
                                                               TextCallback onOutput, PromptCallback onPrompt,
                                                               const std::optional<QString> &projectSitePackages)
{
    // id stays 0, which no tool run has, so stopRun() with a tool's id does not touch a user's
    // run.
    auto run = std::make_shared<Run>();
    run->projectSitePackages = projectSitePackages;
    QJsonObject request{{QStringLiteral("code"), code}};
    if (scriptPath)
        request.insert(QStringLiteral("scriptPath"), *scriptPath);
    if (configuration)
        request.insert(QStringLiteral("configuration"), configuration->toJson());
    run->request = QJsonDocument(request).toJson(QJsonDocument::Compact);
    run->onOutput = std::move(onOutput);
    run->onPrompt = std::move(onPrompt);
    run->promise.start();
    QFuture<RunResult> future = run->promise.future();
    // Queued before the kill below, so complete() finds the run waiting and starts it; the final
    // startNext() then returns at once because run_ is set.
    queue_.append(run);
    // A stopped run still settling gives way at once.
    if (run_ && run_->stopped) {
        killProcess();
        complete(stoppedResult());
    }
    startNext();
    return future;
}

void QuelboPythonWorker::startNext()
{
    if (run_ || queue_.isEmpty())
        return;
    const std::shared_ptr<Run> next = queue_.takeFirst();
    run_ = next;
    // Site packages are fixed by the command line at start. A run for another project, or for
    // none, therefore needs a new worker; runs with the same value share one.
    if (process_ && projectSitePackages_ != next->projectSitePackages)
        killProcess();
    projectSitePackages_ = next->projectSitePackages;
    if (!process_)
        startProcess();
    // A worker that could not start has already ended the run.
    if (run_ != next || !process_)
        return;
    process_->write(Frames::encode(Frames::Kind::run, run_->request));
}

void QuelboPythonWorker::submitInput(const QString &text)
{
    // Input that arrives with no run, or while the run is being stopped, is dropped.
    if (run_ && !run_->stopped && process_)
        process_->write(Frames::encode(Frames::Kind::input, text.toUtf8()));
}

void QuelboPythonWorker::stopRun(quint64 id)
{
    // A waiting run has sent nothing yet, so it is taken out and finished here, and the worker is
    // left alone. An unknown id does nothing.
    for (qsizetype i = 0; i < queue_.size(); ++i) {
        if (queue_.at(i)->id != id)
            continue;
        const std::shared_ptr<Run> waiting = queue_.takeAt(i);
        waiting->promise.addResult(stoppedResult());
        waiting->promise.finish();
        return;
    }
    if (run_ && run_->id == id)
        stopCurrent();
}

void QuelboPythonWorker::stop()
{
    // Emptied first: otherwise complete() would start a waiting run as soon as the current one
    // ends. The exchange also keeps the loop apart from runs queued by a continuation.
    for (const std::shared_ptr<Run> &waiting : std::exchange(queue_, {})) {
        waiting->promise.addResult(stoppedResult());
        waiting->promise.finish();
    }
    stopCurrent();
}

void QuelboPythonWorker::stopCurrent()
{
    if (!run_ || run_->stopped)
        return;
    run_->stopped = true;
    run_->stdoutBuffer = {};
    if (process_)
        process_->write(Frames::encode(Frames::Kind::stop));
    // A program inside one long call, or blocked in a system call, does not
    // answer the interrupt: its whole process group ends instead.
    QTimer::singleShot(stopGraceMs, this, [this, run = std::weak_ptr<Run>(run_)] {
        // The run may have ended within the grace period, and another may be current by now; only
        // the same run is killed.
        const auto stopped = run.lock();
        if (!stopped || stopped != run_)
            return;
        killProcess();
        complete(stoppedResult());
    });
}

bool QuelboPythonWorker::isRunning() const { return run_ != nullptr; }

qint64 QuelboPythonWorker::processId() const { return process_ ? process_->processId() : 0; }

void QuelboPythonWorker::readReplies(QProcess *process)
{
    if (process != process_)
        return;
    // A read can end inside a frame, so bytes are gathered across calls.
    replies_.append(process->readAllStandardOutput());
    for (Frames::Frame &frame : Frames::takeFrames(replies_)) {
        // Read afresh for each frame, since an end frame completes the run and complete() may have
        // started another. Frames without a run are skipped.
        const std::shared_ptr<Run> run = run_;
        if (!run)
            continue;
        switch (frame.kind) {
        case Frames::Kind::output: {
            if (run->stopped)
                break;
            const QString text = QString::fromUtf8(frame.payload);
            if (run->tool) {
                run->toolStdout += text;
                break;
            }
            QuelboHelperClient::appendTrimmedOutput(text, run->stdoutBuffer);
            if (run->onOutput)
                run->onOutput(text);
            break;
        }
        case Frames::Kind::prompt: {
            if (run->stopped)
                break;
            const QJsonObject record = QJsonDocument::fromJson(frame.payload).object();
            if (run->onPrompt)
                run->onPrompt(record.value(QLatin1String("prompt")).toString(),
                              record.value(QLatin1String("written")).toString());
            break;
        }
        case Frames::Kind::standardError: run->stderrText = QString::fromUtf8(frame.payload); break;
        case Frames::Kind::end: {
            const QJsonObject end = QJsonDocument::fromJson(frame.payload).object();
            // An error wins over a stop, and a stop over an exit status.
            if (end.contains(QLatin1String("error"))) {
                complete(RunResult(std::unexpect,
                                   QuelboEmbeddedPythonFailure{QuelboEmbeddedPythonError(end.value(QLatin1String("error")).toInt()),
                                                               end.value(QLatin1String("detail")).toString()}));
            } else if (run->stopped || end.value(QLatin1String("stopped")).toBool()) {
                complete(stoppedResult());
            } else {
                QuelboEmbeddedRunOutput output;
                output.stdoutText = run->tool ? run->toolStdout : run->stdoutBuffer.text;
                output.stderrText = run->stderrText;
                output.hadOutput = !output.stdoutText.isEmpty() || !output.stderrText.isEmpty();
                if (end.contains(QLatin1String("exitStatus")))
                    output.exitStatus = end.value(QLatin1String("exitStatus")).toInt();
                complete(output);
            }
            break;
        }
        default: break;
        }
    }
}

void QuelboPythonWorker::processEnded(QProcess *process, int exitCode, QProcess::ExitStatus status)
{
    if (process != process_) {
        process->deleteLater();
        return;
    }
    // Whatever it wrote before it ended is still in the pipe.
    readReplies(process);
    // Cleared before the complete() calls below, which may start the next run and would otherwise
    // write it to the ended process.
    process_ = nullptr;
    replies_.clear();
    process->deleteLater();
    if (run_) {
        if (run_->stopped) {
            complete(stoppedResult());
        } else if (process->error() == QProcess::FailedToStart) {
            complete(RunResult(std::unexpect, QuelboEmbeddedPythonFailure{QuelboEmbeddedPythonError::pythonFailed,
                                                                          process->errorString()}));
        } else {
            // The program ended its process (a crash, or an exit Python could
            // not turn into a status): the run ends with how it ended.
            QuelboEmbeddedRunOutput output;
            output.stdoutText = run_->stdoutBuffer.text;
            // For CrashExit the exit code is the signal number on Unix: a segmentation fault gives
            // 11, used for both exitStatus and endedBySignal. A plain exit with 3 sets exitStatus
            // only.
            const bool killed = status == QProcess::CrashExit;
            const QString end = (killed ? QuelboExitStatus::killedBySignal(exitCode) : QuelboExitStatus::exited(exitCode))
                                    .text(QuelboExitStatus::Wording::errorResult);
            logError(QStringLiteral("The Python worker ended during a run: ") + end);
            output.stderrText = run_->stderrText + (run_->stderrText.isEmpty() || run_->stderrText.endsWith(u'\n') ? QString() : QStringLiteral("\n"))
                + end + u'\n';
            output.hadOutput = true;
            output.exitStatus = exitCode;
            if (killed)
                output.endedBySignal = exitCode;
            complete(output);
        }
        return;
    }
    // A worker that ended between runs is replaced; one that could not
    // start is tried again by the next run only.
    if (keepsWarm_ && queue_.isEmpty() && process->error() != QProcess::FailedToStart)
        QTimer::singleShot(0, this, [this] {
            // Checked again because a run may have started a worker before this timer fires.
            if (!process_ && keepsWarm_)
                startProcess();
        });
}

void QuelboPythonWorker::complete(RunResult result)
{
    // Cleared before the promise is finished, so a continuation that queues a run finds no run in
    // the way. Without a current run the call does nothing.
    const std::shared_ptr<Run> run = std::exchange(run_, nullptr);
    if (!run)
        return;
    run->promise.addResult(std::move(result));
    run->promise.finish();
    if (!process_ && keepsWarm_ && queue_.isEmpty())
        startProcess();
    startNext();
}

void QuelboPythonWorker::killProcess()
{
    QProcess *process = std::exchange(process_, nullptr);
    if (!process)
        return;
    replies_.clear();
    const qint64 pid = process->processId();
    // A negative pid addresses the process group, whose id is the worker's pid because of
    // setpgid(0, 0) at its start.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    // Reaped when it is gone; nothing of it reaches a run any more.
    disconnect(process, nullptr, this, nullptr);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // finished() will not come again for a process that has already ended.
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
}
