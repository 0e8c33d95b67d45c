// The "Project" and "Project Tasks" sections of the overview: what the
// folder scan, the Helper, the packages and the last task say.

#include "QuelboProjectOverviewContent.h"

#include "apps/quelbo/helper_setup/QuelboHelperStatusPresentation.h"
#include "apps/quelbo/project/QuelboPackageManagerPresentation.h"
#include "apps/quelbo/project/QuelboProjectStructureTexts.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"
#include "apps/quelbo/project/status/QuelboPackageStatusPresentation.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"
#include "apps/quelbo/project/status/QuelboProjectSummaryText.h"
#include "apps/quelbo/project/status/QuelboRunConfigurationPresentation.h"
#include "apps/quelbo/workspace/run/QuelboProjectTaskAvailability.h"

#include <QFileInfo>

#include <algorithm>
#include <QLocale>

namespace QuelboProjectOverviewContent {

namespace {

using Tone = QuelboSettingsTone;
using Row = QuelboProjectOverviewRow;

// Shared fallback for the Framework, Test framework, Tool configs and Task runners rows, so that
// an empty result reads the same in each of them.
const QString notDetected = QStringLiteral("Not detected");

// Maps the tool status colour to the tone used by the overview rows. The switch has no default, so
// a compiler that checks enum switches can point out a newly added colour; the return after it
// covers a value outside the enumerators.
Tone statusTone(QuelboProjectStatusColor color)
{
    switch (color) {
    case QuelboProjectStatusColor::secondary:
        return Tone::secondary;
    case QuelboProjectStatusColor::green:
        return Tone::green;
    case QuelboProjectStatusColor::orange:
        return Tone::orange;
    case QuelboProjectStatusColor::red:
        return Tone::red;
    }
    return Tone::secondary;
}

// Green means that access is active or bookmarked, orange that only a saved path is left or the
// bookmark is missing. An absent status is neutral, just like none, and has to be tested before
// the switch dereferences it.
Tone accessTone(const std::optional<QuelboProjectAccessStatus> &status)
{
    if (!status)
        return Tone::secondary;
    switch (*status) {
    case QuelboProjectAccessStatus::active:
    case QuelboProjectAccessStatus::bookmark:
        return Tone::green;
    case QuelboProjectAccessStatus::savedPath:
    case QuelboProjectAccessStatus::bookmarkMissing:
        return Tone::orange;
    case QuelboProjectAccessStatus::none:
        return Tone::secondary;
    }
    return Tone::secondary;
}

// Joins names for a one-line value: "Django" and "Flask" give "Django, Flask", while an empty list
// gives the fallback instead of a blank value.
QString joinedOr(const QStringList &names, const QString &fallback)
{
    return names.isEmpty() ? fallback : names.join(QStringLiteral(", "));
}

// The counterpart of joinedOr for help texts, with one entry on each line.
QString linesOr(const QStringList &lines, const QString &fallback)
{
    return lines.isEmpty() ? fallback : lines.join(QLatin1Char('\n'));
}

// Builds the rows in the order they are appended, which summaryRows keeps when it places them
// between "Folder access" and "Helper". Group deps, Installed deps and Lockfile appear only when
// there is data for them; the other rows are present for every structure and use a fallback text.
QList<Row> structureRows(const QuelboProjectStructure &t, const std::optional<QuelboDependencyStatus> &dependencies)
{
    namespace T = QuelboProjectStructureTexts;
    QList<Row> rows;
    // Takes the help before the tone, the reverse of the order in Row, so that the tone can
    // default to primary. Swap the two when turning an add call into a direct rows.append.
    const auto add = [&rows](const QString &title, const QString &value, const std::optional<QString> &help, Tone tone = Tone::primary) {
        rows.append({title, value, tone, help});
    };
    add(QStringLiteral("Type"), QuelboProjectSummaryText::projectTypeText(t), std::nullopt);
    // The same emptiness test picks both the value and its explanation, so "Not detected" never
    // stands beside a help text that claims a detection.
    add(QStringLiteral("Framework"), joinedOr(t.frameworkNames, notDetected),
        t.frameworkNames.isEmpty()
            ? QStringLiteral("No common Python application framework detected from dependencies or top-level entry files.")
            : QStringLiteral("Detected from project dependencies or common top-level entry files."));
    add(QStringLiteral("Dependencies"), T::manifestText(t), std::nullopt);
    add(QStringLiteral("Requirements files"), T::requirementFilesText(t), T::requirementFilesDetail(t));
    // The source is optional and is dereferenced only in the branch where it is set. A source of
    // "uv.lock" gives the help "Detected from uv.lock."
    add(QStringLiteral("Dependency tool"), t.dependencyToolName,
        t.dependencyToolSource ? QStringLiteral("Detected from ") + *t.dependencyToolSource + QLatin1Char('.')
                               : QStringLiteral("No project dependency tool detected."));
    add(QStringLiteral("Build backend"), t.buildBackendName,
        t.buildBackendSource ? QStringLiteral("Declared as ") + *t.buildBackendSource + QLatin1Char('.')
                             : QStringLiteral("No [build-system] build-backend declared in pyproject.toml."));
    add(QStringLiteral("Declared deps"), T::declaredDependenciesText(t), T::declaredDependencyNamesText(t));
    add(QStringLiteral("Dependency groups"), T::dependencyGroupsText(t), T::dependencyGroupsDetail(t));
    if (!t.dependencyGroupDependencies.isEmpty())
        add(QStringLiteral("Group deps"), T::dependencyGroupPackagesText(t), T::dependencyGroupPackageNamesText(t));
    // An absent dependency status means the installed packages are not known, so the row is left
    // out rather than shown as complete.
    if (dependencies) {
        // One flag decides both help and tone: two missing names give an orange row listing them,
        // none gives a green row.
        const bool missing = !dependencies->missingDependencies.isEmpty();
        add(QStringLiteral("Installed deps"), dependencies->summaryText(),
            missing ? QStringLiteral("Missing: ") + summarizedNameList(dependencies->missingDependencies)
                    : QStringLiteral("No missing declared dependencies."),
            missing ? Tone::orange : Tone::green);
    }
    add(QStringLiteral("Source layout"), T::sourceLocationText(t), T::sourceRootDetail(t));
    add(QStringLiteral("Import root"), T::sourceRootText(t), T::importRootDetail(t));
    // The value is a short text, while the help lists the package names line by line.
    add(QStringLiteral("Packages"), T::packagesText(t),
        linesOr(t.packageNames, QStringLiteral("No Python package directories with __init__.py detected.")));
    add(QStringLiteral("Python files"), T::pythonFilesText(t), std::nullopt);
    add(QStringLiteral("Test files"), T::testFilesText(t), std::nullopt);
    add(QStringLiteral("Notebooks"), T::notebooksText(t), std::nullopt);
    add(QStringLiteral("Test framework"), joinedOr(t.testFrameworkNames, notDetected),
        t.testFrameworkNames.isEmpty()
            ? QStringLiteral("No common Python test framework detected from dependencies, configuration, or test files.")
            : QStringLiteral("Detected from dependencies, configuration, or test file imports."));
    // When the limit was reached, the file counts in the rows above may be partial, hence the
    // orange tone. The 2,000 is plain text here and is not read from the structure, so a changed
    // scan limit needs the same change in this sentence.
    if (t.fileScanLimitReached)
        add(QStringLiteral("File scan"), QStringLiteral("Limited scan"),
            QStringLiteral("Project file counts stop after the first 2,000 scanned items to keep the UI responsive."), Tone::orange);
    else
        add(QStringLiteral("File scan"), QStringLiteral("Complete scan"), QStringLiteral("Project file counts completed within the scan limit."),
            Tone::secondary);
    // The help is the detected path itself when there is one, otherwise the sentence naming the
    // places searched.
    add(QStringLiteral("Tests"), T::testsLocationText(t),
        t.testsPath.value_or(
            QStringLiteral("No tests/ or test/ directory detected at the project root, source root, or package level.")));
    add(QStringLiteral("Git"), QuelboProjectSummaryText::gitText(t), T::gitDetail(t));
    // Shows the file name only: a path ending in "app/uv.lock" is displayed as "uv.lock".
    if (t.lockfilePath)
        add(QStringLiteral("Lockfile"), QFileInfo(*t.lockfilePath).fileName(), std::nullopt);
    add(QStringLiteral("Install target"), T::dependencySourceText(t).value_or(QStringLiteral("Not supported")), std::nullopt);
    // The optional path is passed on as the help, so a project without an entry point path gets a
    // row with no help.
    add(QStringLiteral("Entry point"), T::entryPointText(t), t.entryPointPath);
    add(QStringLiteral("Project scripts"), T::manifestScriptsText(t),
        linesOr(t.manifestScriptNames, QStringLiteral("No [project.scripts], [project.gui-scripts], [tool.poetry.scripts], setup.cfg "
                                                      "entry points, or setup.py entry points detected.")));
    add(QStringLiteral("Tool configs"), joinedOr(T::configuredToolNames(t), notDetected), T::toolConfigurationDetail(t));
    return rows;
}

// Lists each task runner with the name of its file, such as "make: Makefile", for the help of the
// Task runners row.
QString taskRunnersHelp(const QuelboProjectStructure &t)
{
    QStringList lines;
    // Names and paths are parallel lists matched by index. Stopping at the shorter one keeps both
    // lookups in range: three names and two paths give two lines, and the third name is left out.
    const qsizetype paired = std::min(t.taskRunnerNames.size(), t.taskRunnerPaths.size());
    for (qsizetype i = 0; i < paired; ++i)
        lines << t.taskRunnerNames[i] + QStringLiteral(": ") + QFileInfo(t.taskRunnerPaths[i]).fileName();
    return linesOr(lines, QStringLiteral("No Makefile, justfile, Taskfile, nox, tox, doit, Invoke, Poe, PDM, Hatch, or Pipenv task runner "
                                         "detected."));
}

// Turns one finished task into rows. Result, exit code and finishing time are present for each
// record; the rows for optional fields are skipped when the field is absent.
QList<Row> lastResultRows(const QuelboProjectTaskRecord &r)
{
    // Stopped is tested before ok, so a run that was stopped is orange even if it also counts as
    // failed. An absent stopped flag counts as false: with ok false the outcome is then red.
    const Tone outcome = r.stopped.value_or(false) ? Tone::orange : r.ok ? Tone::green : Tone::red;
    QList<Row> rows;
    rows.append({QStringLiteral("Last result"), r.summaryText(), outcome, r.detailText()});
    rows.append({QStringLiteral("Exit code"), QString::number(r.exitCode), outcome, std::nullopt});
    if (r.duration)
        rows.append({QStringLiteral("Duration"), formattedDuration(*r.duration), Tone::primary, std::nullopt});
    // The conversion to local time has to come before the time of day is taken: 22:30 UTC is shown
    // as 00:30 in a zone two hours ahead. The date is not part of the text.
    rows.append({QStringLiteral("Finished"), QLocale::system().toString(r.finishedAt.toLocalTime().time(), QLocale::ShortFormat),
                 Tone::primary, std::nullopt});
    // An absent list and an empty list both mean that there is nothing to report, so neither makes
    // a row.
    if (r.diagnostics && !r.diagnostics->isEmpty())
        rows.append({QStringLiteral("Diagnostics"), r.diagnosticsSummary(), r.diagnosticsColorIsRed() ? Tone::red : Tone::orange,
                     r.diagnosticsDetail()});
    if (r.commandLine)
        rows.append({QStringLiteral("Command"), *r.commandLine, Tone::primary, std::nullopt});
    if (r.pythonExecutable)
        rows.append({QStringLiteral("Last Python"), *r.pythonExecutable, Tone::primary, std::nullopt});
    // Arguments are joined by the shell helper rather than with plain spaces; an empty list gives
    // no row, like an absent one.
    if (r.arguments && !r.arguments->isEmpty())
        rows.append({QStringLiteral("Last arguments"), shellJoinedArguments(*r.arguments), Tone::primary, std::nullopt});
    return rows;
}

} // namespace

// Produces the rows of the project section: root, folder access, the structure if scanned, Helper,
// packages and package manager, in that order.
QList<Row> summaryRows(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    // Without a snapshot the status is still loading. The placeholders keep the main rows in their
    // usual order, and nothing below may run because it dereferences the snapshot.
    if (!snapshot) {
        return {
            {QStringLiteral("Root"), QStringLiteral("No project selected"), Tone::primary, std::nullopt},
            {QStringLiteral("Folder access"), QStringLiteral("Loading"), Tone::secondary, QStringLiteral("Loading project folder access.")},
            {QStringLiteral("Helper"), QStringLiteral("Loading"), Tone::secondary, QStringLiteral("Loading Helper status.")},
            {QStringLiteral("Packages"), QStringLiteral("Loading"), Tone::secondary, QStringLiteral("Loading packages.")},
            {QStringLiteral("Package manager"), QStringLiteral("Loading"), Tone::secondary, QStringLiteral("Loading package manager state.")},
        };
    }
    const QuelboProjectSnapshot &s = *snapshot;
    QList<Row> rows;
    rows.append({QStringLiteral("Root"), s.projectPath.value_or(QStringLiteral("No project selected")), Tone::primary, std::nullopt});
    // The tone is computed from the status held by the presentation, the same object that supplies
    // the text and the help.
    const QuelboProjectAccessPresentation access(s.projectAccessStatus, s.projectName);
    rows.append({QStringLiteral("Folder access"), access.overviewText, accessTone(access.status), access.help});
    if (s.structure)
        rows.append(structureRows(*s.structure, s.dependencyStatus));

    // Green needs both conditions: a Helper that is still loading stays neutral even if it is
    // marked as available.
    const QuelboHelperStatusPresentation helper(s);
    rows.append({QStringLiteral("Helper"), helper.overviewText,
                 !helper.isLoading && helper.isAvailable ? Tone::green : Tone::secondary, helper.help});
    if (helper.versionText)
        rows.append({QStringLiteral("Helper version"), *helper.versionText, Tone::primary, std::nullopt});

    const QuelboPackageStatusPresentation packages(s);
    // Stays neutral until a dependency status exists; then no missing dependencies gives green,
    // and one or more gives orange.
    Tone packageTone = Tone::secondary;
    if (packages.dependencyStatus)
        packageTone = packages.dependencyStatus->missingDependencies.isEmpty() ? Tone::green : Tone::orange;
    rows.append({packages.overviewTitle, packages.overviewValue, packageTone, packages.help});
    if (s.dependencyStatus)
        rows.append({QStringLiteral("Environment packages"), QString::number(s.packageCount), Tone::primary,
                     QStringLiteral("Total packages visible in the active project environment.")});

    const QuelboPackageManagerPresentation manager(s.packageManagerState);
    // Green here needs a last installed package as well as lastUsedHelper. The backend row below
    // looks at lastUsedHelper alone, so the two rows can differ in tone.
    const bool installedViaHelper = s.packageManagerState.lastInstalledPackageName && s.packageManagerState.lastUsedHelper;
    rows.append({QStringLiteral("Package manager"), manager.summary, installedViaHelper ? Tone::green : Tone::secondary, manager.help});
    if (manager.backendText)
        rows.append({QStringLiteral("Package backend"), *manager.backendText,
                     s.packageManagerState.lastUsedHelper ? Tone::green : Tone::secondary, manager.help});
    return rows;
}

// Decides whether the Helper start line is shown and with which button. No value means no line.
// The tests run from the strongest state to the weakest, and the first match wins, so their order
// matters.
std::optional<QuelboProjectHelperStartLine> helperStartLine(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                            const QuelboProjectHelperStart &start)
{
    if (!snapshot)
        return std::nullopt;
    // With the Helper available there is nothing left to start. The green confirmation, which has
    // no button, appears only when start.started is set; otherwise the line is absent.
    if (snapshot->helperAvailable) {
        if (!start.started)
            return std::nullopt;
        return QuelboProjectHelperStartLine{std::nullopt, QStringLiteral("Quelbo Helper is running. The project uses its .venv."), Tone::green};
    }
    // The need for the Helper is read from the health issues by id, so this string has to match
    // the id given to that issue. Without such an issue the project does not wait on the Helper
    // and no line is offered.
    const bool waitsOnHelper = std::any_of(snapshot->health.issues.cbegin(), snapshot->health.issues.cend(),
                                           [](const QuelboProjectHealthIssue &issue) { return issue.id == QStringLiteral("helper.missing"); });
    if (!waitsOnHelper)
        return std::nullopt;
    const QString helperSymbol = QStringLiteral("arrow.down.circle");
    // Comes before the failure test, so a new attempt shows progress even while an earlier failure
    // is still set. The last field of the button is false, which disables it during the attempt.
    if (start.starting)
        return QuelboProjectHelperStartLine{QuelboProjectOverviewButton{QStringLiteral("Starting\u2026"), QStringLiteral("play.circle"), std::nullopt, false},
                                            QStringLiteral("Starting Quelbo Helper\u2026"), Tone::secondary};
    // Outranks the installed test: a Helper that is installed but failed to start offers the
    // set-up button and the failure text, not another plain start.
    if (start.failure)
        return QuelboProjectHelperStartLine{QuelboProjectOverviewButton{setUpHelperTitle, helperSymbol, std::nullopt, true}, *start.failure,
                                            Tone::red};
    if (start.installed)
        return QuelboProjectHelperStartLine{
            QuelboProjectOverviewButton{QStringLiteral("Start Quelbo Helper"), QStringLiteral("play.circle"), std::nullopt, true},
            QStringLiteral("Quelbo Helper is installed but not running."), Tone::secondary};
    return QuelboProjectHelperStartLine{QuelboProjectOverviewButton{setUpHelperTitle, helperSymbol, std::nullopt, true},
                                        QStringLiteral("Quelbo Helper is not installed on this computer."), Tone::secondary};
}

// Gathers the content of the tasks section: tool status, task runners, one button per offered
// task, the reasons for refusals, the stop button and the last result. Buttons and reasons are
// computed from the same inputs, so they agree.
Tasks tasks(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
            const QuelboToolchainFacts &toolchain, const std::optional<QuelboProjectNeedCheck> &needs)
{
    Tasks content;
    const auto tools = snapshot ? QuelboProjectToolStatusPresentation::of(snapshot->projectToolStatus)
                                : QuelboProjectToolStatusPresentation::loading();
    content.tools = {QStringLiteral("Tools"), tools.text, statusTone(tools.statusColor()), tools.help};

    // A loading status and a snapshot without a structure look the same here, "Not detected" with
    // no help.
    if (snapshot && snapshot->structure)
        content.taskRunners = {QStringLiteral("Task runners"), QuelboProjectStructureTexts::taskRunnersText(*snapshot->structure),
                               Tone::primary, taskRunnersHelp(*snapshot->structure)};
    else
        content.taskRunners = {QStringLiteral("Task runners"), notDetected, Tone::primary, std::nullopt};

    const QuelboProjectTaskAvailability::Inputs availability{snapshot, activity, toolchain, needs};
    // The same list feeds the buttons and the reason lines, so a reason cannot concern a task that
    // has no button.
    const QList<QuelboProjectTask> offered = QuelboProjectStatusTaskMenu::offeredTasks();
    for (const QuelboProjectTask task : offered) {
        // A missing refusal enables the button, and its help text then dereferences the snapshot.
        // This relies on refusal() giving a reason for each offered task while there is no
        // snapshot; keep that rule when changing the availability checks.
        const auto refusal = QuelboProjectTaskAvailability::refusal(task, availability);
        // An enabled button tells what it will do; a disabled one why not.
        const QString help = refusal ? *refusal
                                     : QuelboProjectRunBlockers::projectTaskHelp(*snapshot, task, activity.blockerActivity(), toolchain);
        content.taskButtons.append(
            {task, {quelboProjectTaskShortTitle(task), QuelboProjectStatusTaskMenu::symbol(task), help, !refusal.has_value()}});
    }
    // While the status loads there is nothing to explain yet; while a task
    // runs, its button row says so already.
    if (snapshot && !activity.runningProjectTask)
        content.refusals = QuelboProjectTaskAvailability::reasonLines(offered, availability);
    // Only the Helper can stop a task it runs.
    if (activity.runningProjectTask && snapshot && snapshot->helperAvailable) {
        // While stopping, the button stays in place with a new label but is disabled, so a second
        // stop cannot be requested from it.
        const bool stopping = activity.isStoppingProjectTask;
        content.stop = QuelboProjectOverviewButton{stopping ? QStringLiteral("Stopping") : QStringLiteral("Stop"), QStringLiteral("xmark.circle"),
                                                   stopping ? QStringLiteral("Stopping project task") : QStringLiteral("Stop running project task"),
                                                   !stopping};
    }

    // Returns early with a single "None" row, leaving outputs empty, because both the record and
    // its previews come from the last result.
    if (!snapshot || !snapshot->lastTaskResult) {
        content.lastResult = {{QStringLiteral("Last result"), QStringLiteral("None"), Tone::primary, std::nullopt}};
        return content;
    }
    const QuelboProjectTaskRecord &record = *snapshot->lastTaskResult;
    content.lastResult = lastResultRows(record);
    // Each preview is added only if present, stdout before stderr, so outputs holds zero, one or
    // two entries.
    if (record.stdoutPreview)
        content.outputs.append({QStringLiteral("stdout"), *record.stdoutPreview});
    if (record.stderrPreview)
        content.outputs.append({QStringLiteral("stderr"), *record.stderrPreview});
    return content;
}

} // namespace QuelboProjectOverviewContent
