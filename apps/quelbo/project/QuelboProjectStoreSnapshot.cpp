/*
 * Builds the project snapshot from the saved project record, the helper's status, a virtual
 * environment report and the embedded runtime's callbacks. Control runs in two steps:
 * gatherSnapshotInputs copies what is needed out of the store, then the static buildSnapshot works
 * from that copy alone, scans the folder and derives the fields, ending with the health issues.
 * The same pair serves the blocking call and the pooled one. refreshSnapshot adds a generation
 * counter on top, so that only the result of the latest request is signalled. Gathering has to
 * happen on the store's own thread, because it reads live members and calls the runtime callbacks.
 */
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboProjectManifestReaders.h"
#include "apps/quelbo/project/QuelboProjectStructureTexts.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// False for a missing path as well as for a plain file, so one test covers both ways a working
// directory can be unusable. A link to a folder counts as a folder.
bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

// Everything the snapshot needs, gathered on the main thread so the build
// itself (scan included) can run anywhere.
struct QuelboProjectStore::SnapshotInputs {
    // A full copy, so that a change to the store's project during a background build cannot reach
    // the snapshot being built.
    QuelboProject record;
    // Without a value no project is open: the scan is skipped and the snapshot is named "No
    // Project".
    std::optional<QString> root;
    QuelboProjectAccessStatus accessStatus = QuelboProjectAccessStatus::none;
    std::optional<HelperStatus> status;
    std::optional<ProjectEnvironment> environment;
    // Already resolved by effectiveInterpreterMode. It can differ from record.interpreterMode, and
    // the health rules need the configured one.
    QuelboInterpreterMode effectiveMode = QuelboInterpreterMode::embedded;
    // Used by the build only as a yes or no: custom mode may install dependencies only when this
    // holds a value.
    std::optional<QString> validatedCustomPath;
    // Filled in embedded mode only. In the other modes the package list comes from the environment
    // report.
    QStringList embeddedPackages;
    QString embeddedVersion;
};

// Falls back to embedded whenever the configured mode cannot be used. With
// helperVirtualEnvironment configured and the helper running but no folder open, helperUsable is
// false and the result is embedded. Callers can therefore rely on a helper and a root being
// present when they get helperVirtualEnvironment back.
QuelboInterpreterMode QuelboProjectStore::effectiveInterpreterMode(bool helperUsable) const
{
    switch (project.interpreterMode) {
    case QuelboInterpreterMode::embedded:
        return QuelboInterpreterMode::embedded;
    case QuelboInterpreterMode::helperVirtualEnvironment:
        return helperUsable ? QuelboInterpreterMode::helperVirtualEnvironment : QuelboInterpreterMode::embedded;
    case QuelboInterpreterMode::custom:
        // Only an unset or empty path falls back. A path to a file that does not exist keeps
        // custom mode, so that buildSnapshot can show a warning about it instead of silently
        // switching.
        return project.customInterpreterPath && !project.customInterpreterPath->isEmpty()
                   ? QuelboInterpreterMode::custom
                   : QuelboInterpreterMode::embedded;
    }
    // Reached only if the stored mode holds a value outside the enumerators handled above.
    return QuelboInterpreterMode::embedded;
}

// Collects words in order of closeness to the project: its own packages, frameworks, test
// frameworks, declared dependencies, then installed packages. The order matters because the size
// cap at the end cuts from the tail. A null structure just skips the project part.
QStringList QuelboProjectStore::languageCompletionWords(const QuelboProjectStructure *structure,
                                                        const QStringList &installedPackages, bool enabled)
{
    QStringList words;
    if (!enabled)
        return words;
    // Built once, on the first enabled call. It accepts ASCII identifiers only, so a name with
    // other letters or a leading digit is dropped.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QSet<QString> taken;
    // Duplicates are compared in lower case while the first spelling is kept: "Django" followed by
    // "django" leaves only "Django".
    auto offer = [&](const QString &candidate) {
        const QString t = candidate.trimmed();
        if (t.isEmpty() || !identifier.match(t).hasMatch() || taken.contains(t.toLower()))
            return;
        words << t;
        taken.insert(t.toLower());
    };
    // Turns a distribution name into something that can be typed in code. "scikit-learn" becomes
    // "scikit_learn", and "ruamel.yaml[jinja2]" loses its extras at the bracket and then
    // everything after the first dot, leaving "ruamel".
    auto offerName = [&](const QString &name) {
        QString part = name.section(QLatin1Char('['), 0, 0).trimmed();
        part.replace(QLatin1Char('-'), QLatin1Char('_'));
        offer(part.section(QLatin1Char('.'), 0, 0));
    };
    if (structure) {
        for (const QString &n : structure->packageNames)
            offer(n);
        for (const QString &n : structure->frameworkNames)
            offerName(n);
        for (const QString &n : structure->testFrameworkNames)
            offerName(n);
        // Dependencies are full requirement strings, so the bare name is extracted first. An entry
        // that yields no name is skipped.
        for (const QString &d : structure->declaredDependencies)
            if (auto name = QuelboProjectManifestReaders::requirementName(d))
                offerName(*name);
        for (const QString &d : structure->dependencyGroupDependencies)
            if (auto name = QuelboProjectManifestReaders::requirementName(d))
                offerName(*name);
    }
    for (const QString &n : installedPackages)
        offerName(n);
    // The cap comes after deduplication. With 30 project words and 900 usable installed names, all
    // 30 stay and the first 370 installed ones fill the rest.
    if (words.size() > 400)
        words = words.mid(0, 400);
    return words;
}

// Takes every value the build needs from the store in one go. Anything new that buildSnapshot
// should know about the store has to be added here, since the build has no store to ask.
QuelboProjectStore::SnapshotInputs
QuelboProjectStore::gatherSnapshotInputs(const std::optional<HelperStatus> &status,
                                         const std::optional<ProjectEnvironment> &environment,
                                         const EmbeddedRuntime &embedded)
{
    SnapshotInputs in;
    in.root = projectRootURL();
    in.record = project;
    in.accessStatus = projectAccessStatus();
    in.status = status;
    in.environment = environment;
    // An authenticated flag that was never reported counts as not authenticated. buildSnapshot
    // repeats this expression and must stay in step with it, because effectiveMode is settled
    // here.
    const bool helperAvailable = status && status->ok && status->authenticated.value_or(false);
    in.effectiveMode = effectiveInterpreterMode(helperAvailable && in.root.has_value());
    in.validatedCustomPath = validatedCustomInterpreterPath();
    // The callbacks are asked only when their answer will be shown, and each one may be unset,
    // which leaves the matching field empty.
    if (in.effectiveMode == QuelboInterpreterMode::embedded) {
        if (embedded.installedPackages)
            in.embeddedPackages = embedded.installedPackages();
        if (embedded.pythonVersionText)
            in.embeddedVersion = embedded.pythonVersionText();
    }
    return in;
}

// Blocks the caller for the whole folder scan. Use snapshotInBackground or refreshSnapshot where
// that wait matters.
QuelboProjectSnapshot QuelboProjectStore::snapshot(const std::optional<HelperStatus> &status,
                                                   const std::optional<ProjectEnvironment> &environment,
                                                   const EmbeddedRuntime &embedded)
{
    return buildSnapshot(gatherSnapshotInputs(status, environment, embedded));
}

QFuture<QuelboProjectSnapshot> QuelboProjectStore::snapshotInBackground(const std::optional<HelperStatus> &status,
                                                                       const std::optional<ProjectEnvironment> &environment,
                                                                       const EmbeddedRuntime &embedded)
{
    // The capture's initializer runs here, on the calling thread, before the task is queued. The
    // lambda holds the inputs by value and no pointer to the store, so the store may be destroyed
    // while the build is still running.
    return QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::project),
                             [inputs = gatherSnapshotInputs(status, environment, embedded)] { return buildSnapshot(inputs); });
}

// Starts a background build and announces it through snapshotReady. The returned number identifies
// this request. If two calls get 7 and 8 and build 7 finishes last, 7 no longer equals the counter
// and its result is dropped, so listeners never see an older state replace a newer one.
quint64 QuelboProjectStore::refreshSnapshot(const std::optional<HelperStatus> &status,
                                            const std::optional<ProjectEnvironment> &environment,
                                            const EmbeddedRuntime &embedded)
{
    // Raised before the build starts, which makes every build still running stale at once.
    const quint64 generation = ++snapshotGeneration_;
    // Turns null when the store is destroyed, and is tested before the counter is read through it.
    QPointer<QuelboProjectStore> self(this);
    QuelboFuture::then(
        snapshotInBackground(status, environment, embedded), this, [self, generation](const QuelboProjectSnapshot &snapshot) {
            if (self && self->snapshotGeneration_ == generation)
                Q_EMIT self->snapshotReady(snapshot);
        });
    return generation;
}

// Uses nothing but its argument and the disk, which is what lets it run on a pool thread. The
// order of the steps is binding: packages and structure feed the status objects, the interpreter
// switch feeds the Python requirement, and the health rules read the results of all of them.
QuelboProjectSnapshot QuelboProjectStore::buildSnapshot(const SnapshotInputs &in)
{
    const auto &record = in.record;
    const auto &root = in.root;
    const auto &environment = in.environment;
    const bool helperAvailable = in.status && in.status->ok && in.status->authenticated.value_or(false);
    const bool helperUsable = helperAvailable && root.has_value();
    const auto mode = in.effectiveMode;
    const bool environmentExists = environment && environment->venvExists;

    QuelboProjectSnapshot s;
    QStringList packages;
    if (mode == QuelboInterpreterMode::embedded) {
        packages = in.embeddedPackages;
        // True even for an empty embedded list. Elsewhere it means that an environment report
        // exists, whether or not that report carries a package list.
        s.packagesInspected = true;
    } else {
        if (environment && environment->installedPackages)
            packages = *environment->installedPackages;
        s.packagesInspected = environment.has_value();
    }
    if (root)
        s.structure = QuelboProjectStructure::scan(*root);
    // Points into s.structure, so s.structure must not be assigned again below this line. It is
    // null when no folder is open.
    const QuelboProjectStructure *structure = s.structure ? &*s.structure : nullptr;
    s.projectToolStatus = QuelboProjectToolStatus::make(packages, s.packagesInspected, structure);
    if (structure)
        s.dependencyInstallDisplayName = QuelboProjectStructureTexts::dependencySourceText(*structure);
    // Embedded mode never qualifies. Whether the .venv exists is left out of the test, so
    // installing is also offered before it has been created.
    s.canInstallProjectDependencies =
        helperAvailable && s.dependencyInstallDisplayName &&
        (mode == QuelboInterpreterMode::helperVirtualEnvironment ||
         (mode == QuelboInterpreterMode::custom && root && in.validatedCustomPath));
    s.dependencyStatus = QuelboDependencyStatus::make(structure, packages);

    // Interpreter, warning and version.
    switch (mode) {
    case QuelboInterpreterMode::embedded:
        // A label to display, not a path that can be opened.
        s.interpreterPath = QStringLiteral("Embedded runtime");
        s.pythonVersion = in.embeddedVersion;
        break;
    case QuelboInterpreterMode::helperVirtualEnvironment:
        if (environment) {
            s.interpreterPath = environment->pythonExecutable;
            // When no version was reported, an existing environment shows "External Python" and a
            // missing one "Not created".
            s.pythonVersion = environment->pythonVersion.value_or(
                environment->venvExists ? QStringLiteral("External Python") : QStringLiteral("Not created"));
        } else {
            // The place where the environment would be created, shown although nothing has been
            // reported there yet.
            s.interpreterPath = root.value_or(QString()) + QStringLiteral("/.venv/bin/python");
            s.pythonVersion = QStringLiteral("Not created");
        }
        break;
    // At most one warning is set, and the most basic problem wins: a missing file is reported
    // before a missing execute permission, a missing folder or an unavailable helper.
    case QuelboInterpreterMode::custom: {
        s.interpreterPath = record.customInterpreterPath.value_or(QString());
        const QFileInfo info(s.interpreterPath);
        if (!info.exists())
            s.interpreterWarning = QStringLiteral("Custom interpreter does not exist.");
        else if (!info.isExecutable())
            s.interpreterWarning = QStringLiteral("Custom interpreter is not executable.");
        else if (!root)
            s.interpreterWarning = QStringLiteral("Custom interpreter requires a project folder.");
        else if (!helperAvailable)
            s.interpreterWarning = QStringLiteral("Custom interpreter requires Quelbo Helper.");
        s.pythonVersion = environment && environment->pythonVersion
                              ? *environment->pythonVersion
                              : QStringLiteral("Custom Python (version not inspected)");
        break;
    }
    }

    // Run configuration: the selected one, else the detected entry point
    // (detected on every snapshot).
    std::optional<QuelboRunConfiguration> selected;
    {
        // A remembered ID that no longer matches falls back to the first entry. With
        // configurations a and b and a remembered c, a is selected.
        const auto &list = record.runConfigurations;
        if (record.lastRunConfigurationID)
            for (const auto &c : list)
                if (c.id == *record.lastRunConfigurationID) {
                    selected = c;
                    break;
                }
        if (!selected && !list.isEmpty())
            selected = list.first();
    }
    const auto detected = detectedEntryPointConfiguration(root, structure);
    // A saved configuration beats the detected entry point. The flag tells readers that the
    // selection came from detection and is not stored in the project record.
    if (selected) {
        s.selectedRunConfiguration = selected;
    } else if (detected) {
        s.selectedRunConfiguration = detected;
        s.selectedRunConfigurationIsDetected = true;
    }

    // Stays empty if neither a terminal folder nor a root exists, and the health rule for it is
    // then skipped.
    s.terminalWorkingDirectoryPath = record.terminalWorkingDirectoryPath ? record.terminalWorkingDirectoryPath : root;
    // Has to follow the switch above, which sets s.pythonVersion. That text may be a label such as
    // "Not created" instead of a version number.
    s.pythonRequirementStatus = QuelboPythonRequirementStatus::make(structure, s.pythonVersion);

    HealthInputs health;
    health.root = root;
    health.structure = structure;
    // The configured mode, not the effective one. With the helper off the effective mode has
    // already become embedded, and the rule that asks the user to start the helper could never
    // fire.
    health.configuredMode = record.interpreterMode;
    health.helperAvailable = helperAvailable;
    health.environmentExists = environmentExists;
    health.interpreterWarning = s.interpreterWarning;
    health.accessStatus = in.accessStatus;
    health.terminalWorkingDirectory = s.terminalWorkingDirectoryPath;
    health.runConfiguration = s.selectedRunConfiguration;
    health.dependencyStatus = s.dependencyStatus;
    health.pythonRequirementStatus = s.pythonRequirementStatus;
    s.health = evaluateHealth(health, record.customInterpreterPath);

    // The last path segment, so "/home/me/app" gives "app". For "/" that segment is empty and the
    // whole path is used instead.
    s.projectName = root ? (root->section(QLatin1Char('/'), -1).isEmpty() ? *root : root->section(QLatin1Char('/'), -1))
                         : QStringLiteral("No Project");
    s.projectPath = root;
    s.projectAccessStatus = in.accessStatus;
    s.interpreterMode = mode;
    s.configuredInterpreterMode = record.interpreterMode;
    s.helperVersion = in.status ? in.status->version : std::nullopt;
    // In helper mode a path is always given, by default the root's .venv, even before that folder
    // exists. virtualEnvironmentExists says whether it does. The other modes pass on only what was
    // reported.
    if (mode == QuelboInterpreterMode::helperVirtualEnvironment)
        s.virtualEnvironmentPath = environment && environment->virtualEnvironment
                                       ? environment->virtualEnvironment
                                       : std::optional<QString>(root.value_or(QString()) + QStringLiteral("/.venv"));
    else
        s.virtualEnvironmentPath = environment ? environment->virtualEnvironment : std::nullopt;
    s.virtualEnvironmentExists = environmentExists;
    s.runEnvironmentVariables = environment ? environment->runEnvironmentVariables.value_or(QMap<QString, QString>{})
                                            : QMap<QString, QString>{};
    s.helperStatus = helperAvailable ? QStringLiteral("On") : QStringLiteral("Off");
    s.helperAvailable = helperAvailable;
    // Zero can mean no packages or no inspection. packagesInspected tells the two apart.
    s.packageCount = packages.size();
    s.packageManagerState = record.packageManagerState;
    s.languageServerEnabled = record.languageServerEnabled;
    s.languageCompletionWords = languageCompletionWords(structure, packages, record.languageServerEnabled);
    // A missing environment report counts as no environment, so creation is offered in that case
    // too.
    s.canCreateVirtualEnvironment =
        helperUsable && mode == QuelboInterpreterMode::helperVirtualEnvironment && !environmentExists;
    s.lastTaskResult = record.lastTaskResult;
    s.projectTaskArguments = record.projectTaskArguments;
    return s;
}

// Reads the live project record, so it belongs on the store's thread. The build calls the static
// overload with its copied record instead.
QuelboProjectHealth QuelboProjectStore::evaluateHealth(const HealthInputs &inputs) const
{
    return evaluateHealth(inputs, project.customInterpreterPath);
}

// Runs independent rules and collects every issue that applies, in the order written. Several
// rules look at the disk, so the result describes the moment of the call.
QuelboProjectHealth QuelboProjectStore::evaluateHealth(const HealthInputs &in, const std::optional<QString> &customPath)
{
    using S = QuelboProjectHealthSeverity;
    // The rules below judge an open project, so without a root this single error is the whole
    // answer.
    if (!in.root)
        return QuelboProjectHealth::fromIssues(
            {{QStringLiteral("project.missing"), QStringLiteral("Open a project folder to enable project tools."), S::error}});

    QList<QuelboProjectHealthIssue> issues;
    auto add = [&](const char *id, const QString &message, S severity) {
        issues.append({QString::fromLatin1(id), message, severity});
    };
    const QuelboProjectStructure *st = in.structure;

    if (in.interpreterWarning)
        add("interpreter.warning", *in.interpreterWarning, S::error);
    if (in.accessStatus == QuelboProjectAccessStatus::savedPath)
        add("project.access.pathOnly", QStringLiteral("Reopen the project folder to persist sandbox-safe access."),
            S::warning);
    if (in.accessStatus == QuelboProjectAccessStatus::bookmarkMissing)
        add("project.access.bookmarkMissing", QStringLiteral("Project folder access needs to be refreshed."), S::warning);
    if (in.terminalWorkingDirectory && !isFolder(*in.terminalWorkingDirectory))
        add("terminal.workingDirectory.missing", QStringLiteral("The terminal working directory does not exist."),
            S::warning);
    // Blank text counts as no path. With an empty path the effective mode is embedded and no
    // interpreter warning is set, so this rule is the one that reports it.
    if (in.configuredMode == QuelboInterpreterMode::custom && customPath.value_or(QString()).trimmed().isEmpty())
        add("interpreter.custom.missing",
            QStringLiteral("Choose a custom Python interpreter or switch interpreter mode."), S::error);
    if (in.configuredMode == QuelboInterpreterMode::helperVirtualEnvironment && !in.helperAvailable)
        add("helper.missing", QStringLiteral("Start Quelbo Helper to use the project .venv."), S::error);
    // Excludes the rule above through helperAvailable: the user is first told to start the helper,
    // and only then to create the environment.
    if (in.configuredMode == QuelboInterpreterMode::helperVirtualEnvironment && in.helperAvailable &&
        !in.environmentExists) {
        QString message =
            QStringLiteral("Create the project .venv or install project dependencies before running project tasks.");
        // Names environments the scan found in the project, so the user can see that one is there
        // although the project .venv is not.
        if (st && !st->localVirtualEnvironmentPaths.isEmpty())
            message += QStringLiteral(" Existing local env: ") +
                       QuelboProjectStructureTexts::localVirtualEnvironmentsText(*st) + QLatin1Char('.');
        add("venv.missing", message, S::error);
    }
    if (st) {
        // The lock source and missing manifest rules form one chain, so a project known only by
        // its lock data gets the more specific message and not both.
        const auto lockSource = QuelboProjectStructureTexts::lockSourceText(*st);
        if (lockSource)
            add("dependencies.unsupportedMetadata",
                st->dependencyToolName + QStringLiteral(" dependency metadata was detected from ") + *lockSource +
                    QStringLiteral(", but Quelbo needs pyproject.toml, setup.py, setup.cfg, or requirements.txt to "
                                   "install dependencies."),
                S::warning);
        else if (QuelboProjectStructureTexts::manifestText(*st) == QStringLiteral("None"))
            add("manifest.missing",
                QStringLiteral("Add pyproject.toml, setup.py, setup.cfg, or requirements.txt for reproducible "
                               "dependencies."),
                S::warning);
        if (st->requirementsPath && st->declaredDependencies.isEmpty())
            add("requirements.empty", QStringLiteral("requirements.txt does not declare installable dependencies."),
                S::warning);
        if (in.dependencyStatus && !in.dependencyStatus->missingDependencies.isEmpty()) {
            const auto n = in.dependencyStatus->missingDependencies.size();
            add("dependencies.missing",
                QString::number(n) + QStringLiteral(" declared dependency ") +
                    (n == 1 ? QStringLiteral("is") : QStringLiteral("are")) +
                    QStringLiteral(" missing from the project environment."),
                S::warning);
        }
        if (in.pythonRequirementStatus && in.pythonRequirementStatus->matchesRequirement == false)
            add("python.version.incompatible",
                in.pythonRequirementStatus->currentVersion.value_or(QStringLiteral("current Python")) +
                    QStringLiteral(" does not satisfy requires-python ") + in.pythonRequirementStatus->requirement +
                    QLatin1Char('.'),
                S::warning);
        // Any one of the three is enough to silence this rule: a project holding just main.py
        // passes through its top-level count of 1.
        if (st->topLevelPythonFileCount == 0 && !st->sourcePath && st->packageNames.isEmpty())
            add("source.missing", QStringLiteral("No Python source was detected at the project root."), S::warning);
        if (st->testFileCount == 0)
            add("tests.missing",
                QStringLiteral("Add a tests/ folder, test/ folder, or test_*.py files to make the project test "
                               "workflow useful."),
                S::warning);
        // The limit appears here as plain text while the walk decides when it is reached, so a
        // change to one needs a change to the other.
        if (st->fileScanLimitReached)
            add("source.scanLimited", QStringLiteral("Project file counts are based on the first 2,000 scanned items."),
                S::warning);
    }
    // Stands outside the structure block because a saved configuration can be checked without scan
    // results. Paths that are not set are not checked.
    if (in.runConfiguration) {
        if (in.runConfiguration->scriptPath && !QFileInfo::exists(*in.runConfiguration->scriptPath))
            add("run.script.missing", QStringLiteral("The selected run script does not exist."), S::error);
        if (in.runConfiguration->workingDirectoryPath && !isFolder(*in.runConfiguration->workingDirectoryPath))
            add("run.workingDirectory.missing", QStringLiteral("The run working directory does not exist."), S::error);
    }
    return QuelboProjectHealth::fromIssues(std::move(issues));
}
