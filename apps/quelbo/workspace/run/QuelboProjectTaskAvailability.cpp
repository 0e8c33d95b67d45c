/*
 * Turns the project's state into a sentence that says why a task or run may not start, or into
 * none when it may. refusal is the core: it checks for a snapshot, then for work under way, then
 * the status menu's rule, and last the needs check, and the first obstacle gives the sentence.
 * refusals and reasonLines call it once for each task and differ only in how they arrange the
 * answers. runRefusal follows a similar path for the run configuration.
 */
#include "QuelboProjectTaskAvailability.h"

#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"
#include "apps/quelbo/project/status/QuelboRunConfigurationPresentation.h"

namespace QuelboProjectTaskAvailability {

namespace {

// The package and name of the tool a task needs in the project environment.
std::optional<QuelboProjectNeed> toolOf(QuelboProjectTask task)
{
    switch (task) {
    case QuelboProjectTask::test:
        return QuelboProjectNeed::tool(QStringLiteral("pytest"), QStringLiteral("pytest"));
    case QuelboProjectTask::ruff:
        return QuelboProjectNeed::tool(QStringLiteral("ruff"), QStringLiteral("Ruff"));
    case QuelboProjectTask::mypy:
        return QuelboProjectNeed::tool(QStringLiteral("mypy"), QStringLiteral("Mypy"));
    case QuelboProjectTask::analyze:
        return QuelboProjectNeed::tool(QStringLiteral("pyright"), QStringLiteral("Pyright"));
    // These two have no tool sentence of their own here, so a refusal by the menu's rule falls
    // back to the general help text. The tool for package is looked for by the needs check.
    case QuelboProjectTask::compile:
    case QuelboProjectTask::package:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> refusal(QuelboProjectTask task, const Inputs &inputs)
{
    if (!inputs.snapshot)
        return QStringLiteral("Loading project task status.");
    const QuelboProjectSnapshot &snapshot = *inputs.snapshot;
    // What is under way holds back every task alike: one sentence for all.
    const QuelboProjectStatusActivity &activity = inputs.activity;
    // While a project task is running these three sentences are skipped, and the menu's rule below
    // gives the answer instead.
    if (!activity.runningProjectTask) {
        if (activity.isRunningRunConfiguration)
            return QStringLiteral("Wait for the run configuration to finish before running project tasks.");
        if (activity.isCreatingVirtualEnvironment)
            return QStringLiteral("Wait for project .venv creation before running project tasks.");
        if (activity.isInstallingProjectDependencies)
            return QStringLiteral("Wait for dependency installation before running project tasks.");
    }
    if (!QuelboProjectStatusTaskMenu::canRun(inputs.snapshot, inputs.activity, task, inputs.toolchain)) {
        // Only the tool can be missing when nothing else stands in the way:
        // its own sentence, rather than the task's description.
        const auto tool = toolOf(task);
        // Each other condition must be ruled out before the tool is blamed: Helper, project
        // folder, task blocker and activity. Otherwise the user would be told to install a tool
        // while something else still held the task back.
        const bool onlyTheTool = snapshot.helperAvailable && snapshot.projectPath && tool &&
                                 !QuelboProjectRunBlockers::projectTaskBlocker(snapshot) && !inputs.activity.isBusy();
        if (!onlyTheTool)
            return QuelboProjectRunBlockers::projectTaskHelp(snapshot, task, inputs.activity.blockerActivity(), inputs.toolchain);
        // Before an inspection, a tool not marked as available may just not have been looked for,
        // so the sentence asks for the listing rather than for an install.
        if (!snapshot.projectToolStatus.toolsInspected)
            return QStringLiteral("The project environment's tools have not been listed yet. Create the project .venv, or refresh the project status.");
        return tool->message();
    }
    // Asked last and without output text, so the answer rests on the snapshot and package list
    // held by the needs check.
    if (inputs.needs)
        if (const auto need = inputs.needs->projectNeed(QuelboProjectNeedAction::projectTask(task)))
            return need->message();
    return std::nullopt;
}

// A task missing from the map may start; no empty strings are stored for it.
QMap<QuelboProjectTask, QString> refusals(const QList<QuelboProjectTask> &tasks, const Inputs &inputs)
{
    QMap<QuelboProjectTask, QString> refused;
    for (const QuelboProjectTask task : tasks)
        if (const auto reason = refusal(task, inputs))
            refused.insert(task, *reason);
    return refused;
}

std::optional<QString> runRefusal(const Inputs &inputs)
{
    if (!inputs.snapshot)
        return QStringLiteral("Loading run configuration.");
    // The blocker is already a finished sentence and goes before the project's needs.
    if (const auto blocker = QuelboProjectRunBlockers::runConfigurationBlocker(*inputs.snapshot, inputs.activity.blockerActivity()))
        return blocker;
    // A run that needs the Helper stays offered: pressing it opens the
    // Helper's set-up, which is the way forward.
    if (inputs.needs)
        if (const auto need = inputs.needs->projectNeed(QuelboProjectNeedAction::run());
            need && !std::holds_alternative<QuelboProjectNeed::Helper>(need->value))
            return need->message();
    return std::nullopt;
}

QStringList reasonLines(const QList<QuelboProjectTask> &tasks, const Inputs &inputs)
{
    QList<std::pair<QuelboProjectTask, QString>> refused;
    // Kept as a list in the order of the tasks, because the order of reasons and titles below
    // follows from it.
    for (const QuelboProjectTask task : tasks)
        if (const auto reason = refusal(task, inputs))
            refused.append({task, *reason});
    if (refused.isEmpty())
        return {};
    QStringList reasons;
    for (const auto &[task, reason] : refused)
        if (!reasons.contains(reason))
            reasons << reason;
    // With three tasks all refused for one reason, that reason stands alone. If only two of the
    // three are refused for it, the titles are needed to tell which.
    if (reasons.size() == 1 && refused.size() == tasks.size())
        return reasons;
    QStringList lines;
    // Two tasks sharing a reason give one line, their titles joined by ", " before the colon; a
    // task with a different reason gets its own line.
    for (const QString &reason : reasons) {
        QStringList titles;
        for (const auto &[task, said] : refused)
            if (said == reason)
                titles << quelboProjectTaskTitle(task);
        lines << titles.join(QStringLiteral(", ")) + QStringLiteral(": ") + reason;
    }
    return lines;
}

} // namespace QuelboProjectTaskAvailability
