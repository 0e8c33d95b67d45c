#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceModelParts.h"
#include "QuelboDebugEvaluation.h"
#include "QuelboTerminalSessions.h"

#include "apps/quelbo/runtime/QuelboToolchainCapability.h"
#include "apps/quelbo/workspace/model/QuelboConfiguredExecution.h"

#include <QFuture>
#include <QFutureInterface>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QuelboTerminalModeState;
class QuelboTerminalsModel;
class QuelboVisualDebugSession;
class QuelboWorkspaceModel;

// Debugging on the debug surface: the visual debugger when the toolchain
// has its adapter, else pdb typed into the debug surface's Helper shell;
// the commands that go to whichever runs, evaluating an expression and
// running to the caret while the program is paused. Main thread only.
class QuelboDebugController : public QObject {
    Q_OBJECT
public:
    // What the debugger is lent by the run side.
    struct Hooks {
        // What Run starts: the active run configuration as an execution;
        // none when it names nothing to run.
        std::function<std::optional<QuelboConfiguredExecution>()> configuredExecution;
        // What Run Current File starts: the selected Python file as an
        // execution; none when the selected file is not a Python file.
        std::function<std::optional<QuelboConfiguredExecution>()> currentFileExecution;
        // Whether the toolchain among the application's resources has a
        // capability; none: the bundled toolchain's manifest.
        std::function<bool(QuelboToolchainCapability)> toolchainHas;
        // The toolchain's python packages folder (the visual debugger's
        // adapter); none: the bundled toolchain's.
        std::function<std::optional<QString>()> pythonPackagesPath;
    };

    // Launches pdb in each new shell of the debug surface and keeps the
    // transcript of each visual debug session that ends.
    QuelboDebugController(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, QuelboTerminalSessions &sessions, Hooks hooks,
                          QObject *parent = nullptr);

    // Debugs what Run starts, the active run configuration: the visual
    // debugger when the toolchain has it, else pdb typed into the debug
    // surface's Helper shell.
    void startDebugging();
    // Debugs what Run Current File starts.
    void debugCurrentFile();
    // Debugs again what was debugged last; the active configuration when
    // nothing was.
    void restartDebugging();
    void startDebugging(const QuelboConfiguredExecution &execution);
    // A pdb-style command ("continue", "step", "next", "return", "quit",
    // "where", "until N", "p EXPR", ...) for whichever debugger runs.
    void sendDebuggerCommand(const QString &command);
    // Evaluate Expression: the visual debugger evaluates in the selected
    // frame, pdb is typed "p " + the expression. Only while paused; the text
    // is trimmed and nothing is done for an empty one.
    QFuture<QuelboDebugEvaluation> evaluateExpression(const QString &text);
    // Runs on to the caret's line of the selected file, where the program is paused.
    void runToCursor();
    bool isDebuggerPaused() const;
    bool isPausedInSelectedFile() const;

private:
    QuelboTerminalsModel &terminals() const;
    void refuseStart(const QString &reason);
    void keepEndedVisualSessionTranscript();
    QuelboVisualDebugSession *visualDebugger() const;
    std::optional<QString> debuggerPackagesPath() const;
    bool usesVisualDebugger() const;
    void runVisualDebugger(QuelboConfiguredExecution execution, QUuid token, std::shared_ptr<QuelboTerminalModeState> state,
                           QString packagesPath, std::shared_ptr<QFutureInterface<void>> task);
    void launchPdb(const QuelboShellStart &start);

    QuelboWorkspaceModel &model_;
    // The window's sub-models it drives, handed on by the window's composition.
    QuelboWorkspaceModelParts parts_;
    QuelboTerminalSessions &sessions_;
    Hooks hooks_;
    bool visualSessionShown_ = false; // a visual debug session was on when last looked
    std::optional<QuelboConfiguredExecution> lastExecution_;
};
