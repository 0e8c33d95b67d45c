/*
 * Turns a project snapshot into plain rows and button faces for the overview, without touching a
 * widget. An absent snapshot is an expected input and leads to loading texts, fallback rows or a
 * shorter list of buttons. Readiness, wording and task rules come from the presentation, facts and
 * availability types, while this code picks titles, order and tones. Nothing is remembered between
 * calls, so callers ask again when the snapshot or the activity changes.
 */
#include "QuelboProjectOverviewContent.h"

#include "apps/quelbo/project/status/QuelboToolchainFacts.h"
#include "apps/quelbo/workspace/run/QuelboProjectTaskAvailability.h"

#include "apps/quelbo/project/QuelboProjectOverviewAction.h"
#include "apps/quelbo/project/QuelboProjectStructureTexts.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"
#include "apps/quelbo/project/status/QuelboInterpreterPresentation.h"
#include "apps/quelbo/project/status/QuelboLanguageServerPresentation.h"
#include "apps/quelbo/project/status/QuelboProjectSnapshotFacts.h"
#include "apps/quelbo/project/status/QuelboPythonVersionPresentation.h"
#include "apps/quelbo/project/status/QuelboRunConfigurationPresentation.h"
#include "apps/quelbo/project/status/QuelboVirtualEnvironmentPresentation.h"

namespace QuelboProjectOverviewContent {

namespace {

using Tone = QuelboSettingsTone;
using Row = QuelboProjectOverviewRow;

const QString loadingText = QStringLiteral("Loading");
const QString notDetected = QStringLiteral("Not detected");

Tone healthTone(QuelboProjectHealthSeverity severity)
{
    switch (severity) {
    case QuelboProjectHealthSeverity::ok:
        return Tone::green;
    case QuelboProjectHealthSeverity::warning:
        return Tone::orange;
    case QuelboProjectHealthSeverity::error:
        return Tone::red;
    }
    // Reached only by a severity that no case names; the ordinary text colour then passes no
    // verdict.
    return Tone::primary;
}

Tone interpreterTone(QuelboProjectInterpreterReadiness readiness)
{
    using R = QuelboProjectInterpreterReadiness;
    switch (readiness) {
    case R::issue:
        return Tone::red;
    // A failed version check and an undecided one are both orange; red is kept for an interpreter
    // that has an issue.
    case R::pythonIncompatible:
    case R::pythonRequirementUnknown:
        return Tone::orange;
    case R::ready:
        return Tone::green;
    case R::unverified:
        return Tone::secondary;
    }
    return Tone::secondary;
}

Tone requirementTone(const std::optional<QuelboPythonRequirementStatus> &requirement)
{
    // Declaring no requirement is not a finding, so the text keeps its ordinary colour.
    if (!requirement)
        return Tone::primary;
    // Comparing the optional with true treats an empty value like false: an undecided match is
    // orange, just as a failed one is.
    return requirement->matchesRequirement == true ? Tone::green : Tone::orange;
}

Tone languageServerTone(QuelboProjectLanguageServerReadiness readiness)
{
    using R = QuelboProjectLanguageServerReadiness;
    switch (readiness) {
    // These three states are not shown as faults: the server is off, there is no project, or the
    // tools have not been inspected yet.
    case R::disabled:
    case R::noProject:
    case R::toolsNotInspected:
        return Tone::secondary;
    case R::helperRequired:
    case R::interpreterIssue:
        return Tone::red;
    case R::virtualEnvironmentMissing:
    case R::pyrightMissing:
        return Tone::orange;
    case R::ready:
        return Tone::green;
    }
    return Tone::secondary;
}

Tone virtualEnvironmentTone(QuelboProjectVirtualEnvironmentReadiness readiness)
{
    using R = QuelboProjectVirtualEnvironmentReadiness;
    switch (readiness) {
    case R::ready:
        return Tone::green;
    // A needed Helper is orange in the .venv row but red in the language server row, where it is
    // grouped with interpreter issues.
    case R::helperRequired:
    case R::missing:
        return Tone::orange;
    case R::noProject:
    case R::customInterpreter:
    case R::embeddedRuntime:
        return Tone::secondary;
    }
    return Tone::secondary;
}

QString linesOr(const QStringList &lines, const QString &fallback)
{
    // Puts one entry on each line of a tooltip, so "a" and "b" become two lines; an empty list
    // gives the fallback sentence instead of a blank tooltip.
    return lines.isEmpty() ? fallback : lines.join(QLatin1Char('\n'));
}

// Being busy swaps the title and disables the button, while symbol and help stay. With busy set,
// "Creating..." replaces the action's own title; without it busyTitle is not used, so callers that
// are never busy pass an empty string.
QuelboProjectOverviewButton actionButton(const QuelboProjectOverviewAction &action, const QString &busyTitle, bool busy)
{
    const auto label = action.label();
    return {busy ? busyTitle : label.title, label.symbol, action.help(), !busy};
}

} // namespace

QString headerProjectName(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    return snapshot ? snapshot->projectName : loadingText;
}

QList<FooterButton> footerButtons(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity)
{
    using Kind = QuelboProjectOverviewAction::Kind;
    // Buttons are appended in the order they are returned: the project button and Refresh first,
    // Settings last, and the conditional ones between them.
    QList<FooterButton> buttons;
    buttons.append({FooterItem::openProject, actionButton(QuelboProjectOverviewAction::make(Kind::openProject), QString(), false)});
    // The values of a face are title, symbol, tooltip and enabled state, in that order;
    // std::nullopt means no tooltip.
    buttons.append({FooterItem::refresh, {QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), std::nullopt, true}});
    // The conditional buttons depend on facts in the snapshot, so before it arrives the list has
    // just the three fixed ones.
    if (snapshot) {
        if (const auto helper = QuelboProjectSnapshotFacts::helperSetupAction(*snapshot))
            buttons.append({FooterItem::getHelper, actionButton(*helper, QString(), false)});
        // Reveal and create are tested apart, each on its own snapshot flag, so this list does not
        // by itself rule out showing both.
        if (snapshot->virtualEnvironmentExists)
            buttons.append({FooterItem::revealVirtualEnvironment,
                            actionButton(QuelboProjectOverviewAction::make(Kind::revealVirtualEnvironment), QString(), false)});
        // Shown only while the snapshot allows it, even when a creation is
        // still under way.
        if (snapshot->canCreateVirtualEnvironment)
            buttons.append({FooterItem::createVirtualEnvironment,
                            actionButton(QuelboProjectOverviewAction::make(Kind::createVirtualEnvironment),
                                         QStringLiteral("Creating..."), activity.isCreatingVirtualEnvironment)});
        if (snapshot->canInstallProjectDependencies) {
            // The action takes the name of what gets installed; without one in the snapshot the
            // word "project" stands in.
            const QuelboProjectOverviewAction install{Kind::installDependencies,
                                                      snapshot->dependencyInstallDisplayName.value_or(QStringLiteral("project")),
                                                      snapshot->interpreterMode};
            // While an installation runs, the button stays in place, disabled and titled
            // "Installing...", as long as the snapshot still allows installing.
            buttons.append({FooterItem::installDependencies,
                            actionButton(install, QStringLiteral("Installing..."), activity.isInstallingProjectDependencies)});
        }
    }
    buttons.append({FooterItem::settings, {QStringLiteral("Settings"), QStringLiteral("gearshape"), std::nullopt, true}});
    return buttons;
}

QList<Row> healthRows(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    // A single row stands for the whole section while loading. The values of a row are title,
    // text, tone and tooltip, in that order.
    if (!snapshot)
        return {{QStringLiteral("Status"), loadingText, Tone::primary, std::nullopt}};
    const QuelboProjectHealth &health = snapshot->health;
    // The summary counts the issues while its colour follows the recorded
    // severity; the project model keeps the two in step.
    QList<Row> rows{{QStringLiteral("Status"), health.summaryText(), healthTone(health.severity), std::nullopt}};
    // With no issues a row is still added, so that the verdict does not stand alone.
    if (health.issues.isEmpty()) {
        rows.append({QStringLiteral("Checks"), QStringLiteral("No project setup issues detected."), Tone::green, std::nullopt});
        return rows;
    }
    // Issues keep the order of the list and are not grouped, so titles can repeat: two warnings
    // give two rows titled "Warnings".
    for (const QuelboProjectHealthIssue &issue : health.issues) {
        switch (issue.severity) {
        case QuelboProjectHealthSeverity::ok:
            rows.append({QStringLiteral("Ready"), issue.message, Tone::green, std::nullopt});
            break;
        case QuelboProjectHealthSeverity::warning:
            rows.append({QStringLiteral("Warnings"), issue.message, Tone::orange, std::nullopt});
            break;
        case QuelboProjectHealthSeverity::error:
            rows.append({QStringLiteral("Needs Setup"), issue.message, Tone::red, std::nullopt});
            break;
        }
    }
    return rows;
}

QList<Row> interpreterRows(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboToolchainFacts &toolchain)
{
    if (!snapshot) {
        // The same eleven titles in the same order as the fixed rows built below, so the section
        // keeps its shape when the snapshot arrives. A fixed row added there belongs here too.
        return {
            {QStringLiteral("Mode"), loadingText, Tone::primary, std::nullopt},
            {QStringLiteral("Interpreter status"), loadingText, Tone::secondary, std::nullopt},
            {QStringLiteral("Python"), loadingText, Tone::primary, std::nullopt},
            {QStringLiteral("Language server"), loadingText, Tone::secondary, std::nullopt},
            {QStringLiteral("Analysis Python"), loadingText, Tone::primary, std::nullopt},
            {QStringLiteral("Requires Python"), QStringLiteral("Not declared"), Tone::primary, std::nullopt},
            {QStringLiteral("Version hint"), notDetected, Tone::primary, std::nullopt},
            {QStringLiteral("Executable"), loadingText, Tone::primary, std::nullopt},
            {QStringLiteral(".venv"), loadingText, Tone::secondary, std::nullopt},
            {QStringLiteral("Local envs"), notDetected, Tone::primary, std::nullopt},
            {QStringLiteral("Run environment"), loadingText, Tone::primary, std::nullopt},
        };
    }
    const QuelboProjectSnapshot &s = *snapshot;
    const QuelboInterpreterPresentation interpreter(s);
    const QuelboPythonVersionPresentation python(s);
    const QuelboLanguageServerPresentation languageServer(s, toolchain);
    const QuelboVirtualEnvironmentPresentation venv(s);
    // Null when the snapshot holds no structure, so each use below has to test it. It points into
    // the caller's snapshot and must not be kept after the call.
    const QuelboProjectStructure *structure = s.structure ? &*s.structure : nullptr;

    QList<Row> rows;
    rows.append({QStringLiteral("Mode"), QuelboProjectSnapshotFacts::interpreterModeName(s.interpreterMode), Tone::primary, std::nullopt});
    rows.append({QStringLiteral("Interpreter status"), interpreter.overviewText, interpreterTone(interpreter.readiness), interpreter.help});
    // The tone follows the requirement check, not the version itself: without a requirement the
    // row keeps the ordinary colour, and a "Version check" row further down gets the same tone.
    rows.append({QStringLiteral("Python"), python.overviewText, requirementTone(python.requirementStatus), python.help});
    rows.append({QStringLiteral("Language server"), languageServer.overviewText, languageServerTone(languageServer.readiness),
                 languageServer.help});
    // Comes from the language server's presentation and shares its help, since this is the
    // interpreter used for analysis, which may differ from the "Executable" row.
    rows.append({QStringLiteral("Analysis Python"), languageServer.analysisInterpreter, Tone::primary, languageServer.help});
    rows.append({QStringLiteral("Requires Python"),
                 structure ? structure->requiredPythonVersion.value_or(QStringLiteral("Not declared")) : QStringLiteral("Not declared"),
                 Tone::primary, std::nullopt});

    // Stays empty without a structure, because nothing can then be said about where a hint was
    // looked for. A hint of 3.12 found in .python-version reads "3.12 from .python-version."
    std::optional<QString> hintHelp;
    if (structure) {
        if (structure->pythonVersionHint && structure->pythonVersionHintSource)
            hintHelp = *structure->pythonVersionHint + QStringLiteral(" from ") + *structure->pythonVersionHintSource + QLatin1Char('.');
        else
            hintHelp = QStringLiteral("No .python-version, .tool-versions, mise.toml, runtime.txt, or Conda environment Python version "
                                      "hint detected.");
    }
    rows.append({QStringLiteral("Version hint"), structure ? structure->pythonVersionHint.value_or(notDetected) : notDetected, Tone::primary,
                 hintHelp});
    // Added only when the presentation has a text for it, so there is no empty row.
    if (python.versionCheckText)
        rows.append({QStringLiteral("Version check"), *python.versionCheckText, requirementTone(python.requirementStatus),
                     python.versionCheckHelp});
    rows.append({QStringLiteral("Executable"), s.interpreterPath, Tone::primary, std::nullopt});
    // The warning gets a row of its own right after the path it concerns, in red whatever tone the
    // interpreter status has.
    if (s.interpreterWarning)
        rows.append({QStringLiteral("Issue"), *s.interpreterWarning, Tone::red, std::nullopt});
    rows.append({QStringLiteral(".venv"), venv.overviewText, virtualEnvironmentTone(venv.readiness), venv.help});
    // The tooltip lists the paths one per line, or says that none were detected; without a
    // structure it is left out, as that sentence would claim a search.
    if (structure)
        rows.append({QStringLiteral("Local envs"), QuelboProjectStructureTexts::localVirtualEnvironmentsText(*structure), Tone::primary,
                     linesOr(structure->localVirtualEnvironmentPaths,
                             QStringLiteral("No local virtual environment directories detected at the project root."))});
    else
        rows.append({QStringLiteral("Local envs"), notDetected, Tone::primary, std::nullopt});
    if (s.virtualEnvironmentPath)
        rows.append({QStringLiteral(".venv path"), *s.virtualEnvironmentPath, Tone::primary, std::nullopt});
    // The row itself gives a summary, with the variables together in the tooltip; the loop below
    // then lists them singly.
    rows.append({QStringLiteral("Run environment"), QuelboProjectSnapshotFacts::runEnvironmentSummary(s), Tone::primary,
                 s.runEnvironmentVariables.isEmpty() ? QStringLiteral("No run environment variables are configured.")
                                                     : environmentVariablesText(s.runEnvironmentVariables)});
    // The key serves as the title here, so a variable named like a fixed row produces a second row
    // with that title.
    for (const QuelboRunEnvironmentEntry &entry : QuelboProjectSnapshotFacts::sortedRunEnvironmentVariables(s))
        rows.append({entry.key, entry.value, Tone::primary, std::nullopt});
    return rows;
}

QList<Row> runRows(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    // A module configuration runs a command, not the script it may name.
    const bool module = snapshot && snapshot->selectedRunConfiguration && snapshot->selectedRunConfiguration->runsModule();
    // Titles and values are paired by index, so a new entry needs a title, a value in the same
    // place, and a higher bound in both loops.
    const QString titles[] = {QStringLiteral("Name"),     QStringLiteral("Source"),    module ? QStringLiteral("Runs") : QStringLiteral("Script"),
                              QStringLiteral("Working directory"), QStringLiteral("Terminal directory"), QStringLiteral("Arguments"),
                              QStringLiteral("Environment")};
    QStringList values;
    if (snapshot) {
        const QuelboRunConfigurationPresentation p(*snapshot, false);
        // The third value goes under "Runs" for a module configuration and under "Script"
        // otherwise.
        values = {p.name, p.source, p.script, p.workingDirectory, p.terminalDirectory, p.arguments, p.environment};
    } else {
        // Gives each title a value to pair with; a shorter list would make values[i] below read
        // past its end.
        for (int i = 0; i < 7; ++i)
            values << loadingText;
    }
    QList<Row> rows;
    for (int i = 0; i < 7; ++i)
        rows.append({titles[i], values[i], Tone::primary, std::nullopt});

    // Null both without a snapshot and for a snapshot without a structure; either way the last two
    // rows read "Not detected" and have no tooltip.
    const QuelboProjectStructure *structure = snapshot && snapshot->structure ? &*snapshot->structure : nullptr;
    if (structure) {
        rows.append({QStringLiteral("Env files"), QuelboProjectStructureTexts::environmentFilesText(*structure), Tone::primary,
                     linesOr(structure->environmentFilePaths,
                             QStringLiteral("No dotenv or Conda environment files detected at the project root."))});
        rows.append({QStringLiteral("Project scripts"), QuelboProjectStructureTexts::manifestScriptsText(*structure), Tone::primary,
                     linesOr(structure->manifestScriptNames,
                             QStringLiteral("No [project.scripts], [project.gui-scripts], [tool.poetry.scripts], setup.cfg entry "
                                            "points, or setup.py entry points detected."))});
    } else {
        rows.append({QStringLiteral("Env files"), notDetected, Tone::primary, std::nullopt});
        rows.append({QStringLiteral("Project scripts"), notDetected, Tone::primary, std::nullopt});
    }
    return rows;
}

QuelboProjectOverviewButton runButton(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                                      const std::optional<QuelboProjectNeedCheck> &needs)
{
    // The face starts out disabled and is enabled only after the refusal check below. The title
    // follows the activity alone, so it can read "Running" on a disabled button.
    QuelboProjectOverviewButton button{activity.isRunningRunConfiguration ? QStringLiteral("Running") : QStringLiteral("Run"),
                                       QStringLiteral("play.fill"), std::nullopt, false};
    const QuelboProjectTaskAvailability::Inputs availability{snapshot, activity, QuelboToolchainFacts::application(), needs};
    // The first reason against running ends the function and becomes the tooltip, so a disabled
    // button explains itself.
    if (const auto refusal = QuelboProjectTaskAvailability::runRefusal(availability)) {
        button.help = *refusal;
        return button;
    }
    button.enabled = true;
    // The snapshot is dereferenced without a test of its own, which relies on runRefusal()
    // refusing when there is none.
    button.help = QuelboRunConfigurationPresentation(*snapshot, false).help;
    return button;
}

std::optional<QuelboProjectOverviewButton> stopRunButton(const QuelboProjectStatusActivity &activity)
{
    // No run means no button at all, unlike the Run button, which stays and is disabled.
    if (!activity.isRunningRunConfiguration)
        return std::nullopt;
    // During the stop the button remains visible but disabled, so a second click cannot ask again.
    const bool stopping = activity.isStoppingRunConfiguration;
    return QuelboProjectOverviewButton{stopping ? QStringLiteral("Stopping") : QStringLiteral("Stop"), QStringLiteral("xmark.circle"),
                                       stopping ? QStringLiteral("Stopping run configuration") : QStringLiteral("Stop run configuration"),
                                       !stopping};
}

Problems problems(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    // Only the last task counts: any later run replaces what analyze found.
    if (!snapshot || !snapshot->lastTaskResult || snapshot->lastTaskResult->task != QuelboProjectTask::analyze)
        return {{}, {{QStringLiteral("Diagnostics"), QStringLiteral("Run Analyze to populate project problems."), Tone::primary, std::nullopt}}};
    const QuelboProjectTaskRecord &record = *snapshot->lastTaskResult;
    // A missing list and an empty one are treated alike. The task's own result then decides: green
    // "No problems found" if it succeeded, orange "No structured diagnostics" if it failed and
    // left nothing to list.
    const QList<QuelboProjectDiagnostic> all = record.diagnostics.value_or(QList<QuelboProjectDiagnostic>());
    if (all.isEmpty()) {
        if (record.ok)
            return {{}, {{QStringLiteral("Diagnostics"), QStringLiteral("No problems found"), Tone::green, std::nullopt}}};
        return {{}, {{QStringLiteral("Diagnostics"), QStringLiteral("No structured diagnostics"), Tone::orange, std::nullopt}}};
    }
    Problems result;
    // mid() accepts a list shorter than the limit and returns all of it.
    result.diagnostics = all.mid(0, listedDiagnosticsLimit);
    // The row counts what was left out: three entries above the limit give "3 additional
    // diagnostics". When all fit, rows stays empty.
    if (all.size() > listedDiagnosticsLimit)
        result.rows.append({QStringLiteral("More"),
                            QString::number(all.size() - listedDiagnosticsLimit) + QStringLiteral(" additional diagnostics"),
                            Tone::secondary, std::nullopt});
    return result;
}

DiagnosticMark diagnosticMark(const QuelboProjectDiagnostic &diagnostic)
{
    switch (diagnostic.level()) {
    case QuelboProjectDiagnosticSeverity::error:
        return {QStringLiteral("exclamationmark.octagon.fill"), Tone::red};
    case QuelboProjectDiagnosticSeverity::warning:
        return {QStringLiteral("exclamationmark.triangle.fill"), Tone::orange};
    case QuelboProjectDiagnosticSeverity::information:
        // Leaves the switch for the shared return below, which also serves a level that no case
        // names.
        break;
    }
    return {QStringLiteral("info.circle"), Tone::secondary};
}

QString diagnosticHelp(const QuelboProjectDiagnostic &diagnostic)
{
    // The message starts on a new line, so that a long location does not run into it.
    return QStringLiteral("Open ") + diagnostic.locationText() + QLatin1Char('\n') + diagnostic.displayMessage();
}

} // namespace QuelboProjectOverviewContent
