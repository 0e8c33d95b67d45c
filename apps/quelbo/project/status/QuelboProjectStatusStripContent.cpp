/*
 * Turns a project snapshot and the activity values into what the status strip shows: coloured
 * labels, stop buttons, menu entries and the project task menu. Each function computes its result
 * afresh from its arguments and keeps nothing, so callers must ask again after a change. Without a
 * snapshot the labels say they are loading, the list of further actions is empty and no task can
 * run. The width functions choose how many labels to show from pixel widths alone.
 */
#include "QuelboProjectStatusStripContent.h"

#include "QuelboInterpreterPresentation.h"
#include "QuelboLanguageServerPresentation.h"
#include "QuelboPackageStatusPresentation.h"
#include "QuelboProjectSnapshotFacts.h"
#include "QuelboProjectSummaryText.h"
#include "QuelboRunConfigurationPresentation.h"

#include "apps/quelbo/project/QuelboProjectAccessPresentation.h"

#include <numeric>

namespace {

using Color = QuelboProjectStatusColor;

// A missing status is coloured like `none`, so a project whose access is not known yet does not
// look like a problem. Access never turns the label red; orange is the strongest colour here.
Color accessColor(const std::optional<QuelboProjectAccessStatus> &status)
{
    if (!status)
        return Color::secondary;
    switch (*status) {
    case QuelboProjectAccessStatus::none:
        return Color::secondary;
    case QuelboProjectAccessStatus::active:
    case QuelboProjectAccessStatus::bookmark:
        return Color::green;
    case QuelboProjectAccessStatus::savedPath:
    case QuelboProjectAccessStatus::bookmarkMissing:
        return Color::orange;
    }
    // The switch has no default case, so a compiler that checks enum switches can point out an
    // enumerator left out above. A value that matches no case ends here and stays neutral.
    return Color::secondary;
}

Color healthColor(QuelboProjectHealthSeverity severity)
{
    switch (severity) {
    case QuelboProjectHealthSeverity::ok:
        return Color::green;
    case QuelboProjectHealthSeverity::warning:
        return Color::orange;
    case QuelboProjectHealthSeverity::error:
        return Color::red;
    }
    return Color::secondary;
}

// Red is kept for an interpreter issue. A Python requirement that is not met or cannot be judged
// gives orange, and an unverified interpreter stays neutral instead of green.
Color interpreterColor(QuelboProjectInterpreterReadiness readiness)
{
    using R = QuelboProjectInterpreterReadiness;
    switch (readiness) {
    case R::issue:
        return Color::red;
    case R::pythonIncompatible:
    case R::pythonRequirementUnknown:
        return Color::orange;
    case R::ready:
        return Color::green;
    case R::unverified:
        return Color::secondary;
    }
    return Color::secondary;
}

// States in which there is nothing to judge, such as a disabled server or tools not yet inspected,
// are neutral. The states that call for setting something up are split between red and orange.
Color languageServerColor(QuelboProjectLanguageServerReadiness readiness)
{
    using R = QuelboProjectLanguageServerReadiness;
    switch (readiness) {
    case R::disabled:
    case R::noProject:
    case R::toolsNotInspected:
        return Color::secondary;
    case R::helperRequired:
    case R::interpreterIssue:
        return Color::red;
    case R::virtualEnvironmentMissing:
    case R::pyrightMissing:
        return Color::orange;
    case R::ready:
        return Color::green;
    }
    return Color::secondary;
}

Color packagesColor(const QuelboPackageStatusPresentation &packages)
{
    // Without a dependency status nothing is known about missing packages, so the label must not
    // turn green. With one, a single missing dependency is enough for orange.
    if (!packages.dependencyStatus)
        return Color::secondary;
    return packages.dependencyStatus->missingDependencies.isEmpty() ? Color::green : Color::orange;
}

} // namespace

QuelboProjectStatusInfoLabels QuelboProjectStatusInfoLabels::make(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                                  const QuelboToolchainFacts &toolchain)
{
    QuelboProjectStatusInfoLabels labels;
    if (!snapshot) {
        labels.project = {QStringLiteral("Project: Loading"), Color::secondary, QStringLiteral("Loading project folder access.")};
        labels.health = {QStringLiteral("Health: Loading"), Color::secondary, QStringLiteral("Loading project health.")};
        labels.interpreter = {QStringLiteral("Interpreter: Loading"), Color::secondary, QString()};
        labels.languageServer = {QStringLiteral("LSP: Loading"), Color::secondary, QStringLiteral("Loading language server preference.")};
        labels.packages = {QStringLiteral("Packages: Loading"), Color::secondary, QStringLiteral("Loading packages.")};
        labels.run = {QStringLiteral("Run: Loading"), Color::secondary, QStringLiteral("Loading run configuration.")};
        return labels;
    }
    const QuelboProjectSnapshot &s = *snapshot;
    const QuelboProjectAccessPresentation access(s.projectAccessStatus, s.projectName);
    // The project label's tooltip tells everything about the project, not
    // only how its folder is reached.
    labels.project = {access.statusStripText, accessColor(access.status), QuelboProjectSummaryText::summaryText(s, toolchain)};
    labels.health = {QStringLiteral("Health: ") + s.health.summaryText(), healthColor(s.health.severity), s.health.detailText()};
    const QuelboInterpreterPresentation interpreter(s);
    labels.interpreter = {interpreter.statusStripText, interpreterColor(interpreter.readiness), interpreter.help};
    const QuelboLanguageServerPresentation languageServer(s, toolchain);
    labels.languageServer = {languageServer.statusStripText, languageServerColor(languageServer.readiness), languageServer.help};
    const QuelboPackageStatusPresentation packages(s);
    labels.packages = {packages.statusStripText, packagesColor(packages), packages.help};
    const QuelboRunConfigurationPresentation run(s, true);
    // The run label is secondary whatever the configuration's state; the other five take their
    // colour from the snapshot.
    labels.run = {run.statusText, Color::secondary, run.help};
    return labels;
}

namespace QuelboProjectStatusStripLayout {

int rowWidth(const QList<int> &itemWidths, int spacing)
{
    // Without this return an empty row would come out negative, as the spacing would be counted -1
    // times. Widths 50, 60 and 70 with spacing 12 give 180 + 2 * 12 = 204.
    if (itemWidths.isEmpty())
        return 0;
    return std::accumulate(itemWidths.begin(), itemWidths.end(), 0) + spacing * int(itemWidths.size() - 1);
}

// A width equal to the offer still fits. With a full width of 400 and a compact width of 250, an
// offer of 400 gives full, 399 gives compact and 249 gives healthOnly. The last is returned
// without a check, so the Health label may be wider than the offer.
QuelboProjectStatusInfoLayout chooseInfoLayout(int fullWidth, int compactWidth, int offered)
{
    if (fullWidth <= offered)
        return QuelboProjectStatusInfoLayout::full;
    if (compactWidth <= offered)
        return QuelboProjectStatusInfoLayout::compact;
    return QuelboProjectStatusInfoLayout::healthOnly;
}

int infoWidthOffered(int stripWidth, int actionSectionWidth)
{
    // A strip of 600 with an action section of 200 offers 600 - 20 - 200 - 6 - 20 = 354. A strip
    // of 200 with actions of 180 would come to -26 and is raised to 0.
    return std::max(0, stripWidth - 2 * horizontalPadding - actionSectionWidth - minimumSpacer - 2 * itemSpacing);
}

} // namespace QuelboProjectStatusStripLayout

QuelboProjectStatusActionContent QuelboProjectStatusActionContent::make(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                                        const QuelboProjectStatusActivity &activity)
{
    using Kind = QuelboProjectOverviewAction::Kind;
    QuelboProjectStatusActionContent content;
    content.showsBusyIndicator = activity.isBusy();
    content.showsStopRun = activity.isRunningRunConfiguration;
    // The button's visibility follows the run and its enabled state follows the stop request, so
    // while a stop is pending it stays in place but cannot be pressed again.
    content.stopRunEnabled = !activity.isStoppingRunConfiguration;
    content.stopRunHelp = activity.isStoppingRunConfiguration ? QStringLiteral("Stopping run configuration")
                                                              : QStringLiteral("Stop run configuration");
    // Tasks run through the Helper; without it there is nothing to stop.
    content.showsStopTask = activity.runningProjectTask && snapshot && snapshot->helperAvailable;
    content.stopTaskEnabled = !activity.isStoppingProjectTask;
    content.stopTaskHelp = activity.isStoppingProjectTask ? QStringLiteral("Stopping project task")
                                                          : QStringLiteral("Stop running project task");
    // The values above are filled in even without a snapshot, since an operation can be under way
    // before one arrives. The menu entries depend on the snapshot, so the list stays empty.
    if (!snapshot)
        return content;
    // Entries appear in the order of the calls below. An empty title falls back to the action's
    // own label, which also supplies the symbol in either case.
    const auto entry = [&content](Kind kind, bool enabled, const QString &title = QString()) {
        const auto label = QuelboProjectOverviewAction::make(kind).label();
        content.moreActions.append({kind, title.isEmpty() ? label.title : title, label.symbol, enabled});
    };
    if (!snapshot->projectPath)
        entry(Kind::openProject, true);
    if (snapshot->virtualEnvironmentExists)
        entry(Kind::revealVirtualEnvironment, true, QStringLiteral(".venv"));
    // The snapshot decides whether the entry is listed and the activity whether it is enabled, so
    // an install under way greys the entry out instead of removing it. Creating the virtual
    // environment below works the same way.
    if (snapshot->canInstallProjectDependencies)
        entry(Kind::installDependencies, !activity.isInstallingProjectDependencies);
    if (QuelboProjectSnapshotFacts::helperSetupAction(*snapshot))
        entry(Kind::getHelper, true);
    if (snapshot->canCreateVirtualEnvironment)
        entry(Kind::createVirtualEnvironment, !activity.isCreatingVirtualEnvironment);
    return content;
}

namespace QuelboProjectStatusTaskMenu {

QList<QuelboProjectTask> offeredTasks()
{
    using T = QuelboProjectTask;
    return {T::compile, T::test, T::ruff, T::mypy, T::analyze};
}

QString symbol(QuelboProjectTask task)
{
    switch (task) {
    case QuelboProjectTask::compile:
        return QStringLiteral("hammer");
    case QuelboProjectTask::test:
        return QStringLiteral("checkmark.circle");
    case QuelboProjectTask::ruff:
        return QStringLiteral("magnifyingglass");
    case QuelboProjectTask::mypy:
        return QStringLiteral("checkmark.shield");
    case QuelboProjectTask::analyze:
        return QStringLiteral("waveform.path.ecg");
    case QuelboProjectTask::package:
        return QStringLiteral("shippingbox");
    }
    return QString();
}

namespace {

// The Helper's availability decides which source is asked: without it the toolchain facts, with it
// the tool status in the snapshot. The two are not combined, so a tool known only to the toolchain
// does not count while the Helper is available.
bool toolCheckPasses(const QuelboProjectSnapshot &snapshot, QuelboProjectTask task, const QuelboToolchainFacts &toolchain)
{
    if (!snapshot.helperAvailable)
        return toolchain.isAvailable(QuelboProjectRunBlockers::capability(task));
    const QuelboProjectToolStatus &tools = snapshot.projectToolStatus;
    // Compile and package pass without any tool being found. The other tasks also need
    // toolsInspected, so an availability flag has no effect before the inspection.
    switch (task) {
    case QuelboProjectTask::compile:
    case QuelboProjectTask::package:
        return true;
    case QuelboProjectTask::test:
        return tools.toolsInspected && tools.pytestAvailable;
    case QuelboProjectTask::ruff:
        return tools.toolsInspected && tools.ruffAvailable;
    case QuelboProjectTask::mypy:
        return tools.toolsInspected && tools.mypyAvailable;
    case QuelboProjectTask::analyze:
        return tools.toolsInspected && tools.pyrightAvailable;
    }
    return false;
}

// The stopping flags are not weighed: as long as the task or run is still recorded as running,
// that alone holds back a new task.
bool nothingInTheWay(const QuelboProjectStatusActivity &activity)
{
    return !activity.runningProjectTask && !activity.isRunningRunConfiguration && !activity.isCreatingVirtualEnvironment &&
           !activity.isInstallingProjectDependencies;
}

} // namespace

bool canRun(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
            QuelboProjectTask task, const QuelboToolchainFacts &toolchain)
{
    // The tests must keep this order, because the snapshot may be dereferenced only once it is
    // known to exist.
    if (!snapshot || !snapshot->projectPath || !toolCheckPasses(*snapshot, task, toolchain))
        return false;
    if (QuelboProjectRunBlockers::projectTaskBlocker(*snapshot))
        return false;
    return nothingInTheWay(activity);
}

// Speaks for the menu as a whole, not for one entry. With the Helper available but mypy not found,
// this can return "Project Tasks" while canRun refuses mypy.
QString menuHelp(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                 const QuelboToolchainFacts &toolchain)
{
    if (!snapshot)
        return QStringLiteral("Loading project task status.");
    const bool toolsReachable = snapshot->helperAvailable || toolchain.isAvailable(QuelboToolchainCapability::compile);
    if (toolsReachable && snapshot->projectPath && !QuelboProjectRunBlockers::projectTaskBlocker(*snapshot) &&
        nothingInTheWay(activity))
        return QStringLiteral("Project Tasks");
    // Something is in the way, so the blocker texts explain it, with compile standing in for the
    // whole menu. Unlike nothingInTheWay, blockerActivity also passes on that a task is being
    // stopped.
    return QuelboProjectRunBlockers::projectTaskHelp(*snapshot, QuelboProjectTask::compile, activity.blockerActivity(), toolchain);
}

} // namespace QuelboProjectStatusTaskMenu
