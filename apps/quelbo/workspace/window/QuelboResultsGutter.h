#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"

#include <QList>
#include <QString>

class QuelboBookmarksModel;
class QuelboGitModel;
class QuelboHelperStatusModel;
class QuelboLayoutModel;
class QuelboRunController;
class QuelboRunModel;
class QuelboServicesController;
class QuelboTerminalsModel;

// Which action buttons the results dock's gutter shows for a surface, and
// what each does. The choice is a pure function of the surface and a few
// states, so it is checked with a table.
namespace QuelboResultsGutter {

enum class Tint { green, red, grey, gold, blue };
enum class Action {
    helperSetup,
    runActiveConfiguration,
    stopRun,
    clearOutput,
    softWrap,
    scrollToEnd,
    startDebugging,
    toggleBreakpoint,
    showBreakpoints,
    debugContinue,
    debugStepInto,
    debugStepOver,
    debugStepOut,
    quitDebugger,
    clearDebuggerOutput,
    runTests,
    runCoverage,
    stopCoverage,
    runProfiler,
    stopProfiler,
    clearProfilerResults,
    newSession,
    interrupt,
    runInConsole,
    refreshVariables,
    stopConsole,
    clearConsoleOutput,
    reanalyse,
    refreshPackages,
    refreshDocker,
    refreshHistory,
};

struct Button {
    QString symbol; // empty: a divider
    QString title;
    Tint tint = Tint::grey;
    bool disabled = false;
    Action action = Action::helperSetup;
    bool isDivider() const { return symbol.isEmpty(); }
    bool operator==(const Button &) const = default;
};

struct State {
    bool helperMissing = false;
    bool softWrapOutput = true;
    bool profilerRunning = false;
    bool debuggerPaused = false;
    bool debuggerActive = false;     // starting, running or paused
    bool debugConsoleRunning = false;
    bool pythonConsoleRunning = false;
    bool debuggerAvailable = true; // false: the debugger's own controls are off
};

QList<Button> buttons(QuelboResultsSurface surface, const State &state);
// What the buttons act on.
struct Targets {
    QuelboHelperStatusModel &helper;
    QuelboRunModel &run;
    QuelboTerminalsModel &terminals;
    QuelboLayoutModel &layout;
    QuelboGitModel &git;
    QuelboBookmarksModel &bookmarks;
    QuelboRunController &execution;
    QuelboServicesController &services;
};
// Runs a button's action on the model for the surface it was made for.
void perform(Action action, const Targets &targets, QuelboResultsSurface surface);

} // namespace QuelboResultsGutter
