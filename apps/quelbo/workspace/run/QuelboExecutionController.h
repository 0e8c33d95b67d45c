#pragma once

#include "QuelboConsoleController.h"
#include "QuelboDebugController.h"
#include "QuelboEscapeStripper.h"
#include "QuelboProjectNeedCheck.h"
#include "QuelboTerminalSessions.h"
#include "QuelboToolRunController.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/workspace/model/QuelboConfiguredExecution.h"
#include "apps/quelbo/workspace/model/QuelboConsoleVariable.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

#include <QByteArray>
#include <QFuture>
#include <QFutureInterface>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QuelboTerminalModeState;
class QuelboTerminalsModel;
class QuelboVisualDebugSession;
class QuelboEmbeddedPython;

// The execution side of one project window: running the current file or the
// active run configuration, the Python Console, the results surfaces'
// Helper terminal sessions, the package environment, project tasks, tests,
// coverage and the profiler. It lives as long as its workspace model (a
// child of it), writes only into the model's state and announces through
// the model's signals. Main thread only; long work runs as tasks that
// resume on the main thread and do nothing once the model is gone.
class QuelboExecutionController : public QObject {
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

    // Made once per model by its session and kept as the model's child; the
    // model's terminal sessions are started and stopped through its terminal
    // sessions from then on.
    QuelboExecutionController(QuelboWorkspaceModel &model, Services services);

    QuelboWorkspaceModel &model() const { return model_; }
    QuelboTerminalSessions &terminalSessions() const { return *terminalSessions_; }
    QuelboConsoleController &console() const { return *console_; }
    QuelboDebugController &debugging() const { return *debugging_; }
    QuelboToolRunController &tools() const { return *tools_; }

    // ---- Configured execution and project needs ---------------------------
    std::optional<QuelboConfiguredExecution> configuredExecution();
    std::optional<QuelboConfiguredExecution> selectedFileExecution() const;
    std::optional<QuelboProjectNeed> projectNeed(const QuelboProjectNeedAction &action,
                                                 const std::optional<QString> &output = std::nullopt) const;
    QuelboProjectNeedCheck projectNeedCheck() const;

    // ---- Run current file and run configurations ---------------------------
    void runCurrentFile();
    void runActiveConfiguration();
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
    QFuture<void> refreshPackageEnvironment();

private:

    QuelboHelperClient &client() const;
    QuelboEmbeddedPython &runner() const;
    void run(const QUrl &fileURL, const QuelboRunConfiguration &configuration);
    void startRun(const QUrl &fileURL, const QuelboRunConfiguration &configuration);
    void executeRun(const QUrl &fileURL, const QuelboRunConfiguration &configuration, const QString &source,
                    const QUuid &token, qint64 startedAt);
    void appendRunOutput(const QString &text);
    void appendStopped();
    void replaceRunOutput(const QString &text);
    void finishRun(const QUuid &token, qint64 startedAt);
    void failRun(const QUuid &token, qint64 startedAt, const QString &message);
    void refreshHelperAfterRun();
    void markStopped();

    std::optional<QString> customInterpreterPath() const;

    QuelboWorkspaceModel &model_;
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
};
