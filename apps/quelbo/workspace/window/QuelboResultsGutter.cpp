/*
 * Builds the column of action buttons for a results surface and carries out the action of a
 * pressed one. The two halves share no stored state: buttons() derives a list from the surface and
 * a State snapshot, and perform() takes an Action with the Targets to apply it to. The Action
 * value is the only link between them, so a new button needs an entry in a surface's list and a
 * case in perform(). Some actions serve several surfaces, which is why perform() is also given the
 * surface.
 */
#include "QuelboResultsGutter.h"

#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"
#include "apps/quelbo/workspace/run/QuelboDebugController.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboTerminalSessions.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"

namespace QuelboResultsGutter {

namespace {

// A separator travels in the same list as the buttons, as a Button with nothing filled in, so its
// position in the list is its position in the column.
Button divider() { return {}; }
// Icon and tint both follow the current setting, gold while wrapping is on and grey while it is
// off. The title stays the same, so the colour and icon alone tell the state.
Button softWrap(const State &state)
{
    return {state.softWrapOutput ? QuelboIcon("text.alignleft") : QuelboIcon("text.append"), QStringLiteral("Soft wrap"),
            state.softWrapOutput ? Tint::gold : Tint::grey, false, Action::softWrap};
}
Button scrollToEnd() { return {QuelboIcon("arrow.down.to.line"), QStringLiteral("Scroll to end"), Tint::grey, false, Action::scrollToEnd}; }
// The action is a parameter because surfaces stop different things: run and tests pass stopRun,
// coverage and profiler pass their own. The button is enabled unless the caller says otherwise, as
// the profiler does.
Button stop(Action action, bool disabled = false) { return {QuelboIcon("stop.fill"), QStringLiteral("Stop"), Tint::red, disabled, action}; }
Button refresh(const QString &title, Action action) { return {QuelboIcon("arrow.clockwise"), title, Tint::grey, false, action}; }

} // namespace

// List order is display order, and the result depends on nothing but the two arguments, so it has
// to be built again whenever the state changes. Apart from dividers, no action appears twice in
// one list; keep it so, since the dock holds one button per action.
QList<Button> buttons(QuelboResultsSurface surface, const State &state)
{
    // Checked before the surface is looked at: while the Helper is missing, the setup button
    // replaces the whole list, whichever surface is passed.
    if (state.helperMissing)
        return {{QuelboIcon("shippingbox.and.arrow.backward"), QStringLiteral("Install or configure Quelbo Helper"), Tint::blue, false,
                 Action::helperSetup}};
    using S = QuelboResultsSurface;
    // Both flags are inverted here because the fourth field of a Button says disabled, not
    // enabled. With debuggerPaused false, notPaused is true and Continue and the three step
    // buttons are greyed out.
    const bool notPaused = !state.debuggerPaused;
    const bool noDebugger = !state.debuggerAvailable;
    switch (surface) {
    case S::run:
        return {{QuelboIcon("play"), QStringLiteral("Run active configuration"), Tint::green, false, Action::runActiveConfiguration},
                stop(Action::stopRun),
                {QuelboIcon("trash"), QStringLiteral("Clear output"), Tint::grey, false, Action::clearOutput},
                divider(),
                softWrap(state),
                scrollToEnd()};
    // Only starting depends on the debugger being available. Quit is enabled when either flag is
    // set: with debuggerActive false and debugConsoleRunning true, !(false || true) gives disabled
    // = false. Breakpoints and clearing can be used at any time.
    case S::debug:
        return {{QuelboIcon("arrow.clockwise"), QStringLiteral("Start or restart debugger"), Tint::grey, noDebugger, Action::startDebugging},
                {QuelboIcon("circle.fill"), QStringLiteral("Toggle breakpoint at cursor"), Tint::red, false, Action::toggleBreakpoint},
                {QuelboIcon("list.bullet.rectangle"), QStringLiteral("Show breakpoints"), Tint::grey, false, Action::showBreakpoints},
                divider(),
                {QuelboIcon("play"), QStringLiteral("Continue"), Tint::green, notPaused, Action::debugContinue},
                {QuelboIcon("arrow.down"), QStringLiteral("Step into"), Tint::grey, notPaused, Action::debugStepInto},
                {QuelboIcon("arrow.right"), QStringLiteral("Step over"), Tint::grey, notPaused, Action::debugStepOver},
                {QuelboIcon("arrow.uturn.up"), QStringLiteral("Step out"), Tint::grey, notPaused, Action::debugStepOut},
                divider(),
                {QuelboIcon("stop.fill"), QStringLiteral("Quit debugger"), Tint::red,
                 !(state.debuggerActive || state.debugConsoleRunning), Action::quitDebugger},
                {QuelboIcon("trash"), QStringLiteral("Clear debugger output"), Tint::grey, false, Action::clearDebuggerOutput}};
    // Stopping tests uses the same action as stopping a run, so there is no separate stop action
    // for tests.
    case S::tests:
        return {{QuelboIcon("play"), QStringLiteral("Run tests"), Tint::green, false, Action::runTests}, stop(Action::stopRun)};
    case S::coverage:
        return {{QuelboIcon("play"), QStringLiteral("Run coverage"), Tint::green, false, Action::runCoverage}, stop(Action::stopCoverage)};
    case S::profiler:
        return {{QuelboIcon("play"), QStringLiteral("Profile active configuration"), Tint::green, false, Action::runProfiler},
                stop(Action::stopProfiler, !state.profilerRunning),
                {QuelboIcon("trash"), QStringLiteral("Clear profiler results"), Tint::grey, false, Action::clearProfilerResults}};
    case S::terminal:
        return {{QuelboIcon("plus"), QStringLiteral("New session"), Tint::grey, false, Action::newSession},
                {QuelboIcon("bolt.slash"), QStringLiteral("Interrupt"), Tint::grey, false, Action::interrupt},
                divider(),
                softWrap(state),
                scrollToEnd()};
    // newSession and interrupt are the same actions the terminal surface offers; perform() tells
    // the two apart by the surface it is given.
    case S::console:
        return {{QuelboIcon("play"), QStringLiteral("Run active configuration in Python Console"), Tint::green, false,
                 Action::runInConsole},
                refresh(QStringLiteral("Refresh variables"), Action::refreshVariables),
                {QuelboIcon("plus"), QStringLiteral("New Python Console"), Tint::grey, false, Action::newSession},
                {QuelboIcon("bolt.slash"), QStringLiteral("Interrupt"), Tint::grey, false, Action::interrupt},
                {QuelboIcon("stop.fill"), QStringLiteral("Stop Python Console"), Tint::red, !state.pythonConsoleRunning,
                 Action::stopConsole},
                {QuelboIcon("trash"), QStringLiteral("Clear console output"), Tint::grey, false, Action::clearConsoleOutput},
                divider(),
                softWrap(state),
                scrollToEnd()};
    case S::problems:
        return {refresh(QStringLiteral("Reanalyse"), Action::reanalyse)};
    case S::packages:
        return {refresh(QStringLiteral("Refresh"), Action::refreshPackages)};
    case S::services:
        return {refresh(QStringLiteral("Refresh Docker services"), Action::refreshDocker)};
    // An empty list is a valid answer: this surface has no actions of its own.
    case S::ollama:
        return {};
    case S::gitLog:
        return {refresh(QStringLiteral("Refresh history"), Action::refreshHistory)};
    }
    // The switch has no default, so a surface without a case ends here with no buttons.
    return {};
}

// Works in two passes: the first switch handles actions aimed mostly at the models and services
// and returns, the second handles those that go through the run controller. The disabled flag
// isn't consulted here, so the caller must not pass on a press of a disabled button.
void perform(Action action, const Targets &targets, QuelboResultsSurface surface)
{
    QuelboRunController *execution = &targets.execution;
    QuelboServicesController &services = targets.services;
    switch (action) {
    case Action::helperSetup:
        targets.helper.presentSetup();
        return;
    // The surface is ignored, so run, terminal and console all toggle the same setting.
    case Action::softWrap:
        targets.run.toggleSoftWrap();
        return;
    case Action::scrollToEnd:
        targets.run.scrollToEnd();
        return;
    // Both clear actions make the same call; the surface, not the action, decides whose output is
    // cleared.
    case Action::clearDebuggerOutput:
    case Action::clearConsoleOutput:
        targets.terminals.clearOutput(surface);
        return;
    // Breakpoints are listed in the bookmarks tool window, and toggling one goes through the
    // bookmarks model too.
    case Action::showBreakpoints:
        targets.layout.showToolWindow(QuelboToolWindowID::bookmarks);
        return;
    case Action::refreshPackages:
        if (execution)
            execution->refreshPackages();
        // Refreshing packages also refreshes the Git status.
        targets.git.refreshStatus();
        return;
    case Action::refreshDocker:
        services.cloud().refreshDocker();
        return;
    case Action::toggleBreakpoint:
        targets.bookmarks.toggleBreakpointAtCursor();
        return;
    case Action::refreshHistory:
        services.git().loadGitHistory();
        return;
    // Anything not handled above goes on to the second switch.
    default:
        break;
    }
    if (!execution)
        return;
    switch (action) {
    case Action::runActiveConfiguration:
        execution->runActiveConfiguration();
        break;
    case Action::stopRun:
        execution->stopRun();
        break;
    case Action::clearOutput:
        execution->clearOutput();
        break;
    // One call serves both starting and restarting.
    case Action::startDebugging:
        execution->debugging().restartDebugging();
        break;
    // The strings are commands for the debugger, not labels, and don't match the button titles:
    // Step over sends "next" and Step out sends "return".
    case Action::debugContinue:
        execution->debugging().sendDebuggerCommand(QStringLiteral("continue"));
        break;
    case Action::debugStepInto:
        execution->debugging().sendDebuggerCommand(QStringLiteral("step"));
        break;
    case Action::debugStepOver:
        execution->debugging().sendDebuggerCommand(QStringLiteral("next"));
        break;
    case Action::debugStepOut:
        execution->debugging().sendDebuggerCommand(QStringLiteral("return"));
        break;
    // Unlike the other debugger actions, quitting goes to the run controller itself and not
    // through debugging().
    case Action::quitDebugger:
        execution->stopExecution();
        break;
    case Action::runTests:
        execution->tools().runAllTests();
        break;
    case Action::runCoverage:
        execution->tools().runCoverage();
        break;
    case Action::stopCoverage:
        execution->tools().stopCoverage();
        break;
    case Action::runProfiler:
        execution->tools().runProfiler();
        break;
    case Action::stopProfiler:
        execution->tools().stopProfiler();
        break;
    case Action::clearProfilerResults:
        execution->tools().clearProfilerResults();
        break;
    // Of the lists above, only terminal and console offer this action, and for them the surface
    // selects which session is restarted.
    case Action::newSession:
        // A new session of the debug surface is a new Debug.
        if (surface == QuelboResultsSurface::debug)
            execution->debugging().restartDebugging();
        else
            execution->terminalSessions().restartTerminalSession(surface);
        break;
    case Action::interrupt:
        execution->terminalSessions().interruptTerminal(surface);
        break;
    case Action::runInConsole:
        execution->console().runActiveConfigurationInConsole();
        break;
    case Action::refreshVariables:
        execution->console().refreshConsoleVariables();
        break;
    case Action::stopConsole:
        execution->console().stopPythonConsole();
        break;
    // The problems surface has no analyser call of its own: Reanalyse runs the project's analyze
    // task.
    case Action::reanalyse:
        execution->tools().runProjectTask(QuelboProjectTask::analyze);
        break;
    // An action with a case in neither switch is silently ignored.
    default:
        break;
    }
}

} // namespace QuelboResultsGutter
