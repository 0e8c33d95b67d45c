/*
 * Turns a project snapshot into the words that describe its run target, and works out why a run
 * configuration or a project task cannot start. The constructor fills its string fields in one
 * pass, with defaults first and then one of three cases: no project, a selected configuration, or
 * the current editor. The blocker functions test their conditions in sequence and return the first
 * reason that holds. projectTaskHelp makes its own checks on activity, folder and toolchain before
 * it asks projectTaskBlocker, so the order of the tests decides which message is shown.
 */
#include "QuelboRunConfigurationPresentation.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"

#include <QFileInfo>

QuelboRunConfigurationPresentation::QuelboRunConfigurationPresentation(const QuelboProjectSnapshot &snapshot, bool listsEnvironment)
{
    // Without a project the words "Project folder" stand in for the path, and both directory
    // fields show them unless the snapshot names a terminal directory.
    const QString folder = snapshot.projectPath.value_or(QStringLiteral("Project folder"));
    terminalDirectory = snapshot.terminalWorkingDirectoryPath.value_or(folder);
    // These defaults are set ahead of the early returns, so a case that does not overwrite them
    // still shows the folder and "None".
    workingDirectory = folder;
    arguments = QStringLiteral("None");
    environment = QStringLiteral("None");
    if (!snapshot.projectPath) {
        statusText = QStringLiteral("Run: No Project");
        name = QStringLiteral("No Project");
        source = QStringLiteral("No project");
        script = QStringLiteral("Open a project folder before selecting a run target.");
        help = QStringLiteral("Open a project folder to enable project run configurations.");
        return;
    }
    // The optional is bound by reference and tested in one step, so inside this branch c can be
    // dereferenced freely.
    if (const auto &c = snapshot.selectedRunConfiguration) {
        statusText = QStringLiteral("Run: ") + c->displayName();
        name = c->name;
        source = snapshot.selectedRunConfigurationIsDetected ? QStringLiteral("Detected entry point") : QStringLiteral("Saved configuration");
        script = c->targetText();
        workingDirectory = c->workingDirectoryPath.value_or(folder);
        const QStringList effective = c->effectiveArguments();
        if (!effective.isEmpty())
            arguments = shellJoinedArguments(effective);
        if (!c->environmentVariables.isEmpty())
            environment = c->environmentSummary();
        help = c->detailText(snapshot.selectedRunConfigurationIsDetected, folder, listsEnvironment);
        return;
    }
    // Reached with a project open but no configuration selected; directories, arguments and
    // environment keep their defaults.
    statusText = QStringLiteral("Run: Current Editor");
    name = QStringLiteral("Current Editor");
    source = QStringLiteral("Current editor");
    script = QStringLiteral("The active editor file will run.");
    help = QStringLiteral("No script has been selected and no project entry point was detected. The current editor file is used as the run target.");
}

namespace QuelboProjectRunBlockers {

std::optional<QString> runConfigurationBlocker(const QuelboProjectSnapshot &snapshot, const QuelboProjectActivity &activity)
{
    // Activity is weighed before the project and its configuration: while a task runs and no
    // configuration is selected, the answer is to wait, not that a selection is missing.
    if (activity.isRunningRunConfiguration)
        return QStringLiteral("Run configuration is already running.");
    if (activity.runningProjectTask)
        return QStringLiteral("Wait for the running project task to finish.");
    if (activity.isCreatingVirtualEnvironment)
        return QStringLiteral("Wait for project .venv creation before running the configuration.");
    if (activity.isInstallingProjectDependencies)
        return QStringLiteral("Wait for dependency installation before running the configuration.");
    if (!snapshot.projectPath)
        return QStringLiteral("Open a project folder to run a project configuration.");
    // Only a reference to the optional; the c-> uses further down rely on the empty case having
    // returned first.
    const auto &c = snapshot.selectedRunConfiguration;
    if (!c)
        return QStringLiteral("No project run configuration is selected.");
    // A module is the program itself: it needs no script of its own.
    if (!c->scriptPath && !c->runsModule())
        return QStringLiteral("The selected run configuration does not have a script target.");
    // A link whose target is gone counts as missing too, because exists() follows symbolic links.
    if (c->scriptPath && !QFileInfo::exists(*c->scriptPath))
        return *c->scriptPath + QStringLiteral(" does not exist.");
    // This is tested apart from the script: a configuration with both a script path and a module
    // name needs the file to exist and the helper to be available.
    if (c->moduleName && !snapshot.helperAvailable)
        return QStringLiteral("Start Quelbo Helper to run module-based configurations.");
    // isDir() is false for a missing path as well as for a plain file, so one message covers both.
    if (c->workingDirectoryPath && !QFileInfo(*c->workingDirectoryPath).isDir())
        return *c->workingDirectoryPath + QStringLiteral(" is not a valid working directory.");
    const bool custom = snapshot.interpreterMode == QuelboInterpreterMode::custom;
    // A warning blocks only if the helper is available or the mode is custom. With the helper off
    // in helperVirtualEnvironment mode, a warning is passed over here and the function ends with
    // no blocker.
    if (snapshot.interpreterWarning && (snapshot.helperAvailable || custom))
        return QStringLiteral("Fix the interpreter issue before running: ") + *snapshot.interpreterWarning;
    // Custom mode with both a warning and no helper has already returned the warning, so this line
    // answers only when there is no warning.
    if (custom && !snapshot.helperAvailable)
        return QStringLiteral("Start Quelbo Helper to run with the custom interpreter.");
    if (snapshot.interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment && snapshot.helperAvailable &&
        !snapshot.virtualEnvironmentExists)
        return QStringLiteral("Create the project .venv before running this configuration.");
    return std::nullopt;
}

std::optional<QString> projectTaskBlocker(const QuelboProjectSnapshot &snapshot)
{
    // Without the helper only custom mode blocks. The other modes return nothing even if the
    // snapshot carries a warning or has no .venv, since those are weighed only when the helper is
    // available.
    if (!snapshot.helperAvailable) {
        if (snapshot.interpreterMode == QuelboInterpreterMode::custom)
            return QStringLiteral("Start Quelbo Helper to use the selected custom interpreter.");
        return std::nullopt;
    }
    if (snapshot.interpreterWarning)
        return QStringLiteral("Fix the interpreter issue before running project tasks: ") + *snapshot.interpreterWarning;
    if (snapshot.interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment && !snapshot.virtualEnvironmentExists)
        return QStringLiteral("Create the project .venv before running project tasks.");
    return std::nullopt;
}

QuelboToolchainCapability capability(QuelboProjectTask task)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point at
    // a task added later. A value matching no case falls through to compile.
    switch (task) {
    case QuelboProjectTask::compile:
        return QuelboToolchainCapability::compile;
    case QuelboProjectTask::test:
        return QuelboToolchainCapability::test;
    case QuelboProjectTask::ruff:
        return QuelboToolchainCapability::lint;
    case QuelboProjectTask::mypy:
        return QuelboToolchainCapability::typeCheck;
    case QuelboProjectTask::analyze:
        return QuelboToolchainCapability::analyze;
    case QuelboProjectTask::package:
        return QuelboToolchainCapability::packageBuild;
    }
    return QuelboToolchainCapability::compile;
}

QString projectTaskHelp(const QuelboProjectSnapshot &snapshot, QuelboProjectTask task, const QuelboProjectActivity &activity,
                        const QuelboToolchainFacts &toolchain)
{
    const QString title = quelboProjectTaskTitle(task);
    // Names the task that is running, not the one asked about: while test runs, the tooltip for
    // ruff gives the title of test. The message tells stopping from running.
    if (activity.runningProjectTask)
        return quelboProjectTaskTitle(*activity.runningProjectTask) +
               (activity.isStoppingProjectTask ? QStringLiteral(" is stopping") : QStringLiteral(" is running"));
    if (activity.isRunningRunConfiguration)
        return QStringLiteral("Wait for the run configuration to finish before running ") + title + QLatin1Char('.');
    if (activity.isCreatingVirtualEnvironment)
        return QStringLiteral("Wait for project .venv creation before running ") + title + QLatin1Char('.');
    if (activity.isInstallingProjectDependencies)
        return QStringLiteral("Wait for dependency installation before running ") + title + QLatin1Char('.');
    if (!snapshot.projectPath)
        return QStringLiteral("Open a project folder to run ") + title;
    // The toolchain is asked only when the helper is unavailable. As this comes before
    // projectTaskBlocker, custom mode with no helper and a missing tool gives the toolchain's
    // message, not the request to start the helper.
    if (!snapshot.helperAvailable && !toolchain.isAvailable(capability(task)))
        return toolchain.unavailableMessage(capability(task));
    if (const auto blocker = projectTaskBlocker(snapshot))
        return *blocker;
    // From here on the task can run. The tooltip is built as lines: the title, then where the tool
    // comes from, then any extra arguments.
    QStringList lines{title};
    if (snapshot.helperAvailable) {
        if (const auto tool = snapshot.projectToolStatus.availabilityText(task))
            lines << *tool;
    } else {
        lines << QStringLiteral("Uses the bundled offline IDE toolchain with embedded Python.");
    }
    // Arguments are looked up under the task's raw key; a task with none gets no such line.
    const QStringList extra = snapshot.projectTaskArguments.value(quelboProjectTaskRaw(task));
    if (!extra.isEmpty())
        lines << QStringLiteral("Arguments: ") + shellJoinedArguments(extra);
    return lines.join(QLatin1Char('\n'));
}

} // namespace QuelboProjectRunBlockers
