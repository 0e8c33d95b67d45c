#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceModelParts.h"
#include "QuelboConsoleController.h"
#include "QuelboDebugController.h"
#include "QuelboProjectNeedCheck.h"
#include "QuelboTerminalSessions.h"
#include "QuelboToolRunController.h"

#include "apps/quelbo/foundation/QuelboEscapeStripper.h"
#include "apps/quelbo/workspace/model/QuelboConfiguredExecution.h"
#include "libs/utilities/QuelboExitStatus.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class QuelboEmbeddedPython;
class QuelboHelperClient;
class QuelboWorkspaceModel;

// The run side of one project window: running the current file or the
// active run configuration, its input and Stop, what an action still needs
// before it may start, and the package environment. It makes and owns the
// other parts of the run side and hands them out: the results surfaces'
// Helper terminal sessions, the Python Console, the debugger and the
// project's tools. It lives as long as its workspace model (a child of it),
// writes only into the model's state and announces through the model's
// signals. Main thread only; long work runs as tasks that resume on the
// main thread and do nothing once the model is gone.
class QuelboRunController : public QObject {
    Q_OBJECT
public:
    struct Services {
        QuelboEmbeddedPython *runner = nullptr; // none: the process-wide runner
        // Whether the toolchain among the application's resources has a
        // capability; none: the bundled toolchain's manifest.
        std::function<bool(QuelboToolchainCapability)> toolchainHas;
        // The toolchain's python packages folder (the visual debugger's
        // adapter); none: the bundled toolchain's.
        std::function<std::optional<QString>()> pythonPackagesPath;
    };

    // Made once per model by its session and kept as the model's child; it
    // makes the other parts as its own children. From then on the model's
    // terminal sessions are started and stopped through its terminal sessions.
    QuelboRunController(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, Services services);

    // ---- The other parts, children of this one ------------------------------
    QuelboTerminalSessions &terminalSessions() const { return *terminalSessions_; }
    QuelboConsoleController &console() const { return *console_; }
    QuelboDebugController &debugging() const { return *debugging_; }
    QuelboToolRunController &tools() const { return *tools_; }

    // ---- Project needs ----------------------------------------------------------
    std::optional<QuelboProjectNeed> projectNeed(const QuelboProjectNeedAction &action,
                                                 const std::optional<QString> &output = std::nullopt) const;
    QuelboProjectNeedCheck projectNeedCheck() const;

    // ---- Run current file and run configurations ---------------------------
    void runCurrentFile();
    void runActiveConfiguration();
    // The project's selected run configuration, whichever the toolbar runs
    // (the current file or a configuration): what the project overview shows.
    // True when the run starts now or once the open file is saved; false
    // when it was refused (the reason is shown).
    bool runSelectedConfiguration();
    // Answers the running program's input prompt with `runInput`.
    void submitRunInput();
    void setRunInput(const QString &text);
    void stopRun();
    void stopExecution();
    void clearOutput();
    bool hasActiveExecution() const;

    // ---- Package environment ------------------------------------------------------
    void refreshPackages();
    // Resolves when every field of the refresh has been published. Only the
    // newest refresh publishes: an older one still under way drops its
    // answers, so a slow reply never overwrites a newer state.
    // `forgetsInterpreters`: the Helper reads the interpreter itself again
    // too (the user's Refresh), not only its packages.
    QFuture<void> refreshPackageEnvironment(bool forgetsInterpreters = false);
    // Asks the indexes for the newest versions of the listed packages,
    // for the refresh of that generation.
    void refreshLatestVersions(qint64 generation);

private:
    // Why the active (or the current-file) configuration has nothing to run.
    QString configurationRefusal(bool currentFileConfiguration) const;
    // What a refused run says of what the project needs.
    QString runRefusal(const QuelboProjectNeed &need) const;
    // A run that cannot start: the reason in the Run panel and the status line.
    void refuseRun(const QString &reason);
    // The active run configuration's execution; none without a Python script.
    std::optional<QuelboConfiguredExecution> configuredExecution();
    // The project's selected configuration's execution (the current file's
    // when the project has none).
    std::optional<QuelboConfiguredExecution> projectConfigurationExecution();
    // The selected file as an execution, with what its current-editor
    // configuration adds; none when it is not a Python file.
    std::optional<QuelboConfiguredExecution> selectedFileExecution() const;
    QUrl workingDirectoryOf(const QuelboRunConfiguration &configuration) const;
    QuelboHelperClient &client() const;
    QuelboEmbeddedPython &runner() const;
    bool run(const QUrl &fileURL, const QuelboRunConfiguration &configuration);
    void startRun(const QUrl &fileURL, const QuelboRunConfiguration &configuration);
    void executeRun(const QUrl &fileURL, const QuelboRunConfiguration &configuration, const QString &source,
                    const QUuid &token, qint64 startedAt);
    void appendRunOutput(const QString &text);
    void appendStopped();
    void replaceRunOutput(const QString &text);
    void finishRun(const QUuid &token, qint64 startedAt, const std::optional<QuelboExitStatus> &status = std::nullopt);
    void failRun(const QUuid &token, qint64 startedAt, const QString &message);
    void refreshHelperAfterRun();
    void markStopped();
    std::optional<QString> customInterpreterPath() const;

    QuelboWorkspaceModel &model_;
    // The window's sub-models it drives, handed on by the window's composition.
    QuelboWorkspaceModelParts parts_;
    Services services_;
    QuelboTerminalSessions *terminalSessions_ = nullptr; // a child, as are the others
    QuelboConsoleController *console_ = nullptr;
    QuelboDebugController *debugging_ = nullptr;
    QuelboToolRunController *tools_ = nullptr;
    // The running program was answered at a prompt: its transcript holds the
    // prompts and the echoed answers, which what it printed lacks.
    bool runAnswered_ = false;
    // Escape sequences leave the streamed output, one split between chunks too.
    QuelboEscapeStripper runEscapes_;
    qint64 packageRefreshGeneration_ = 0;
    QFuture<void> latestPackageRefresh_;
};
