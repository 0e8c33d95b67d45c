#pragma once

#include "QuelboEmbeddedRunTypes.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QProcess>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

// The window's side of the Python worker process (quelbo-python-worker):
// the embedded runs of the user's code execute there, so a crash or a
// program that will not stop ends that process, never the window.
//
// One worker is kept warm ahead of need; a run goes to it and its output,
// prompts and end come back on the main thread. Stop asks the worker to stop
// the program; when the run has not ended within the grace, the worker's
// whole process group (the program's children included) is killed and the
// next run gets a fresh worker. Runs wait for the one before them.
class QuelboPythonWorker : public QObject {
    Q_OBJECT
public:
    using RunResult = std::expected<QuelboEmbeddedRunOutput, QuelboEmbeddedPythonFailure>;
    using TextCallback = std::function<void(const QString &)>;
    // The prompt trimmed, and as the program wrote it.
    using PromptCallback = std::function<void(const QString &prompt, const QString &written)>;

    explicit QuelboPythonWorker(QObject *parent = nullptr);
    ~QuelboPythonWorker() override;

    // bin/quelbo-python-worker beside the application (and beside the tests'
    // folder in a build).
    static QString programPath();
    // The user's own packages folder, on every worker's module search path.
    void setUserSitePackages(const std::optional<QString> &userSitePackages);
    // Starts a worker now and keeps one warm from here on.
    void prepare();

    // projectSitePackages: the packages folder of the run's project, given
    // only for a trusted project. A worker runs with the packages folder it
    // was started with, so a run that names another one (or none) gets a
    // fresh worker and no project's modules reach another project's run.
    QFuture<RunResult> run(const QString &code, const std::optional<QString> &scriptPath,
                           const std::optional<QuelboRunConfiguration> &configuration, TextCallback onOutput,
                           PromptCallback onPrompt, const std::optional<QString> &projectSitePackages = std::nullopt);
    // A tool's script (a test run, coverage, a linter): run without a
    // terminal, its whole output handed back at the end, none of it cut.
    // id: set to the run's number, for stopRun.
    QFuture<RunResult> runTool(const QString &script, const std::optional<QString> &projectSitePackages, quint64 *id);
    // Stops that run alone: dropped while it waits, stopped as stop() does when it runs.
    void stopRun(quint64 id);
    // The packages folder the current (or next warm) worker has on its path.
    const std::optional<QString> &projectSitePackages() const { return projectSitePackages_; }
    // Hands the running program one line (without its line end).
    void submitInput(const QString &text);
    // Stops the current run and drops the waiting ones.
    void stop();
    bool isRunning() const;
    // The process id of the current (or warm) worker; 0 when there is none.
    qint64 processId() const;

    static constexpr int stopGraceMs = 400;

private:
    struct Run;
    void startProcess();
    void startNext();
    void stopCurrent();
    void readReplies(QProcess *process);
    void processEnded(QProcess *process, int exitCode, QProcess::ExitStatus status);
    void complete(RunResult result);
    void killProcess();

    QProcess *process_ = nullptr;
    QByteArray replies_;
    std::shared_ptr<Run> run_;
    QList<std::shared_ptr<Run>> queue_;
    bool keepsWarm_ = false;
    std::optional<QString> projectSitePackages_, userSitePackages_;
};
