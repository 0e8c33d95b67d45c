/*
 * Holds the logic of the settings sheet apart from its widgets: it turns a project and a snapshot
 * into form text, and turns edited text back into values to save. The form shows one run
 * configuration at a time, the one named by selectedRunConfigurationID, while the others wait in
 * runConfigurations. commit writes the form into the list and load fills the form from it, so a
 * change of selection has to commit before it moves the id and load after. result validates,
 * commits a copy and compares it with the sheet as it opened.
 */
#include "QuelboProjectSettingsState.h"

#include "apps/quelbo/project/QuelboProject.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"
#include "apps/quelbo/project/QuelboRunArgumentsValidation.h"
#include "apps/quelbo/project/QuelboRunEnvironmentText.h"
#include "apps/quelbo/project/QuelboRunPathChecks.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>

QString quelboProjectSettingsSectionRaw(QuelboProjectSettingsSection section)
{
    switch (section) {
    case QuelboProjectSettingsSection::interpreter:
        return QStringLiteral("interpreter");
    case QuelboProjectSettingsSection::run:
        return QStringLiteral("run");
    case QuelboProjectSettingsSection::tasks:
        return QStringLiteral("tasks");
    case QuelboProjectSettingsSection::editor:
        return QStringLiteral("editor");
    }
    return {};
}

QString quelboProjectSettingsSectionTitle(QuelboProjectSettingsSection section)
{
    switch (section) {
    case QuelboProjectSettingsSection::interpreter:
        return QStringLiteral("Interpreter");
    case QuelboProjectSettingsSection::run:
        return QStringLiteral("Run");
    case QuelboProjectSettingsSection::tasks:
        return QStringLiteral("Tasks");
    case QuelboProjectSettingsSection::editor:
        return QStringLiteral("Editor");
    }
    return {};
}

QList<QuelboProjectSettingsSection> quelboProjectSettingsSectionAllCases()
{
    return {QuelboProjectSettingsSection::interpreter, QuelboProjectSettingsSection::run, QuelboProjectSettingsSection::tasks,
            QuelboProjectSettingsSection::editor};
}

std::optional<QuelboProjectSettingsSection> quelboProjectSettingsSectionFromRaw(const QString &raw)
{
    // Compares each section's raw word exactly, so a section left out of the all-cases list can
    // never be read back.
    for (auto section : quelboProjectSettingsSectionAllCases())
        if (quelboProjectSettingsSectionRaw(section) == raw)
            return section;
    return std::nullopt;
}

// This list drives loading, validation and saving of the task arguments alike, so a task added
// here takes part in all three and one left out gets no entry in the result.
QList<QuelboProjectTask> quelboProjectSettingsEditedTasks()
{
    return {QuelboProjectTask::compile, QuelboProjectTask::test, QuelboProjectTask::ruff, QuelboProjectTask::mypy,
            QuelboProjectTask::analyze};
}

namespace {

const QString currentEditorName = QStringLiteral("Current Editor");

// Gives a pointer into the caller's list, or null when no entry has the id. Appending to or
// removing from the list can leave the pointer dangling, so callers must finish with it first.
// With duplicate ids the first entry wins.
const QuelboRunConfiguration *findConfiguration(const QList<QuelboRunConfiguration> &list, const QString &id)
{
    const auto found = std::find_if(list.cbegin(), list.cend(), [&id](const QuelboRunConfiguration &c) { return c.id == id; });
    return found == list.cend() ? nullptr : &*found;
}

// A configuration with neither script nor module, under a fixed id. It fills in where the list
// would be empty, so the sheet has an entry to select.
QuelboRunConfiguration currentEditorConfiguration(const std::optional<QString> &root)
{
    QuelboRunConfiguration c;
    c.id = QuelboProjectStore::currentEditorID;
    c.name = currentEditorName;
    c.workingDirectoryPath = root;
    return c;
}

QString scriptTextOf(const QuelboRunConfiguration &c, const std::optional<QString> &root)
{
    // A stored full path wins over the relative one. Otherwise root /proj and src/app.py give
    // /proj/src/app.py, and with no root the relative path cannot be placed, so the text is empty.
    if (c.scriptPath)
        return *c.scriptPath;
    if (root && c.scriptRelativePath)
        return *root + QLatin1Char('/') + *c.scriptRelativePath;
    return {};
}

// An existing file with the .py extension, the entry read inside the project.
bool isPythonScript(const QString &entry, const std::optional<QString> &root)
{
    const auto path = resolvedProjectEntry(entry, root);
    if (!path)
        return false;
    const QFileInfo info(*path);
    // QFileInfo::suffix is the part after the last dot and is lowered first, so Main.PY passes,
    // tool.pyw does not, and a folder named pkg.py is refused by isDir.
    return info.exists() && !info.isDir() && info.suffix().toLower() == QStringLiteral("py");
}

} // namespace

QuelboProjectSettingsRunPresentation QuelboProjectSettingsRunPresentation::make(const QuelboProject &project,
                                                                                const std::optional<QuelboRunConfiguration> &selected,
                                                                                bool detected)
{
    std::optional<QuelboRunConfiguration> saved;
    if (project.lastRunConfigurationID)
        if (const auto *c = findConfiguration(project.runConfigurations, *project.lastRunConfigurationID))
            saved = *c;
    if (!saved && !project.runConfigurations.isEmpty())
        saved = project.runConfigurations.first();

    QuelboProjectSettingsRunPresentation p;
    p.displayedRunConfiguration = selected ? selected : saved;
    if (const auto &c = p.displayedRunConfiguration) {
        p.name = c->name;
        p.source = detected ? QStringLiteral("Detected entry point") : QStringLiteral("Saved configuration");
        p.detail = c->targetText();
    } else {
        p.name = currentEditorName;
        p.source = QStringLiteral("Current editor");
        p.detail = QStringLiteral("The active editor file will run.");
    }
    p.count = project.runConfigurations.size();
    if (detected)
        p.saveBehavior = QStringLiteral("Save will store this detected entry point as the active run configuration.");
    else if (p.displayedRunConfiguration)
        p.saveBehavior = QStringLiteral("Save updates the active run configuration.");
    else
        p.saveBehavior = QStringLiteral("Save will create the current-editor run configuration.");
    return p;
}

QuelboProjectSettingsInitialState QuelboProjectSettingsInitialState::make(const QuelboProject &project, const QuelboProjectSnapshot &snapshot,
                                                                          const std::optional<QString> &virtualEnvironmentFailure)
{
    QuelboProjectSettingsInitialState s;
    const std::optional<QString> root = usableProjectRoot(snapshot.projectPath);
    s.projectRoot = root;
    s.projectName = root ? QFileInfo(*root).fileName() : QStringLiteral("No Project");
    s.interpreterMode = project.interpreterMode;
    s.languageServerEnabled = project.languageServerEnabled;
    s.customInterpreterPath = project.customInterpreterPath.value_or(QString());
    s.terminalWorkingDirectoryPath = project.terminalWorkingDirectoryPath.value_or(root.value_or(QString()));

    // A detected entry point the project does not hold yet joins the list,
    // so that Save stores it.
    const auto presentation =
        QuelboProjectSettingsRunPresentation::make(project, snapshot.selectedRunConfiguration, snapshot.selectedRunConfigurationIsDetected);
    s.runConfigurations = project.runConfigurations;
    if (const auto &shown = presentation.displayedRunConfiguration)
        if (!findConfiguration(s.runConfigurations, shown->id))
            s.runConfigurations << *shown;
    // Appending comes before any pointer into the list is taken below, and leaves at least one
    // entry, which the calls to first() rely on.
    if (s.runConfigurations.isEmpty())
        s.runConfigurations << currentEditorConfiguration(root);
    QString selected = presentation.displayedRunConfiguration ? presentation.displayedRunConfiguration->id
                                                              : project.lastRunConfigurationID.value_or(s.runConfigurations.first().id);
    // The remembered id may name an entry that no longer exists. The first entry then takes over,
    // and its id is the one stored as selected, so selection and form text describe the same
    // configuration.
    const QuelboRunConfiguration *configuration = findConfiguration(s.runConfigurations, selected);
    if (!configuration)
        configuration = &s.runConfigurations.first();
    s.selectedRunConfigurationID = configuration->id;
    s.runConfigurationName = configuration->name;
    s.runScriptPath = scriptTextOf(*configuration, root);
    s.runsModule = configuration->runsModule();
    s.runModuleName = configuration->moduleName.value_or(QString());
    // The configuration's own folder comes first, then the terminal folder, then the root. With
    // none of its own, terminal /proj/work and root /proj, the field shows /proj/work.
    s.runWorkingDirectoryPath =
        configuration->workingDirectoryPath.value_or(project.terminalWorkingDirectoryPath.value_or(root.value_or(QString())));
    s.runArgumentsText = shellJoinedArguments(configuration->arguments);
    s.runEnvironmentText = environmentVariablesText(configuration->environmentVariables);
    for (auto task : quelboProjectSettingsEditedTasks())
        s.taskArgumentsTexts.insert(task, shellJoinedArguments(project.projectTaskArguments.value(quelboProjectTaskRaw(task))));

    s.displayedHelperAvailable = snapshot.helperAvailable;
    s.displayedHelperVersion = snapshot.helperVersion;
    s.displayedVirtualEnvironmentPath = snapshot.virtualEnvironmentPath;
    s.displayedVirtualEnvironmentExists = snapshot.virtualEnvironmentExists;
    s.displayedVirtualEnvironmentFailure = virtualEnvironmentFailure;
    s.displayedProjectToolStatus = snapshot.projectToolStatus;
    s.displayedActivePythonVersion = snapshot.pythonVersion;
    s.displayedActiveInterpreterPath = snapshot.interpreterPath;
    s.displayedPythonRequirementStatus = snapshot.pythonRequirementStatus;
    return s;
}

// Keeps the starting values twice: as the base class part, which takes the edits, and as a shared
// const copy in opened, which result compares with. Copying an edit state shares that second copy.
QuelboProjectSettingsEditState::QuelboProjectSettingsEditState(const QuelboProjectSettingsInitialState &initial,
                                                               QuelboProjectSettingsSection section)
    : QuelboProjectSettingsInitialState(initial)
    , selectedSection(section)
    , opened(std::make_shared<const QuelboProjectSettingsInitialState>(initial))
{
}

namespace QuelboProjectSettingsRules {

QString title(QuelboProjectSettingsSection section)
{
    return section == QuelboProjectSettingsSection::run ? QStringLiteral("Run/Debug Configurations") : QStringLiteral("Project Settings");
}

// Refreshes only displayed fields, so text the user has typed survives a helper update. The
// virtual environment failure is left as it was.
void applyHelperStatus(QuelboProjectSettingsEditState &state, const QuelboProjectSettingsHelperStatus &status)
{
    state.displayedHelperAvailable = status.available;
    state.displayedHelperVersion = status.version;
    state.displayedVirtualEnvironmentPath = status.virtualEnvironmentPath;
    state.displayedVirtualEnvironmentExists = status.virtualEnvironmentExists;
    state.displayedProjectToolStatus = status.projectToolStatus;
    state.displayedActivePythonVersion = status.activePythonVersion.value_or(QStringLiteral("Loading"));
    state.displayedActiveInterpreterPath = status.activeInterpreterPath.value_or(QStringLiteral("Loading"));
    state.displayedPythonRequirementStatus = status.pythonRequirementStatus;
}

// Returns the message for the first problem in a fixed order, or nullopt when the form can be
// saved. It reads the form fields, and so covers the selected configuration, not the other entries
// of the list.
std::optional<QString> saveValidationMessage(const QuelboProjectSettingsEditState &state)
{
    // The custom path matters only in custom mode; a bad path left in the field does not block
    // saving in another mode.
    if (state.interpreterMode == QuelboInterpreterMode::custom) {
        switch (validatedExecutablePath(state.customInterpreterPath).status) {
        case QuelboExecutablePathStatus::empty:
            return QStringLiteral("Choose a custom Python executable before saving.");
        case QuelboExecutablePathStatus::notAbsolute:
            return QStringLiteral("Enter the full path to a custom Python executable before saving.");
        case QuelboExecutablePathStatus::missing:
            return QStringLiteral("Choose an existing custom Python executable before saving.");
        case QuelboExecutablePathStatus::directory:
            return QStringLiteral("Choose a custom Python executable file before saving.");
        case QuelboExecutablePathStatus::found:
            break;
        }
    }
    if (state.runConfigurationName.trimmed().isEmpty())
        return QStringLiteral("Enter a run configuration name before saving.");
    if (!validatedWorkingDirectory(state.runWorkingDirectoryPath, state.projectRoot).isAcceptable())
        return QStringLiteral("Fix the run working directory before saving.");
    // Only the active kind of target is checked: module mode ignores the script text. In script
    // mode blank text passes, since a configuration without a script is how the current editor is
    // represented.
    if (state.runsModule) {
        const QString module = state.runModuleName.trimmed();
        if (module.isEmpty())
            return QStringLiteral("Enter the module to run before saving.");
        if (!isPythonModuleName(module))
            return QStringLiteral("Enter a module name such as flask or package.module before saving.");
    } else if (!state.runScriptPath.trimmed().isEmpty() && !isPythonScript(state.runScriptPath, state.projectRoot)) {
        return QStringLiteral("Choose an existing Python script before saving.");
    }
    if (!QuelboRunArgumentsValidation::parse(state.runArgumentsText).isValid())
        return QStringLiteral("Fix invalid run arguments before saving.");
    if (!parseEnvironmentText(state.runEnvironmentText).invalidLines.isEmpty())
        return QStringLiteral("Fix invalid run environment entries before saving.");
    if (!validatedWorkingDirectory(state.terminalWorkingDirectoryPath, state.projectRoot).isAcceptable())
        return QStringLiteral("Fix the terminal working directory before saving.");
    for (auto task : quelboProjectSettingsEditedTasks())
        if (!QuelboRunArgumentsValidation::parse(state.taskArgumentsTexts.value(task)).isValid())
            return QStringLiteral("Fix invalid ") + quelboProjectTaskShortTitle(task) + QStringLiteral(" task arguments before saving.");
    return std::nullopt;
}

// Builds the selected configuration as the form describes it without touching the state; nullopt
// means the selected id is not in the list. It does not validate: result calls
// saveValidationMessage first, while a change of selection commits whatever the form holds.
std::optional<QuelboRunConfiguration> editedConfiguration(const QuelboProjectSettingsEditState &state)
{
    const QuelboRunConfiguration *original = findConfiguration(state.runConfigurations, state.selectedRunConfigurationID);
    if (!original)
        return std::nullopt;
    // Starting from the stored entry keeps its id and any field the form has no input for.
    QuelboRunConfiguration c = *original;
    c.name = state.runConfigurationName.trimmed();
    const QString script = state.runScriptPath.trimmed();
    if (state.runsModule) {
        // The module is the program; a script it was detected from (the
        // file a Streamlit run is given) stays as it was.
        c.moduleName = state.runModuleName.trimmed();
    } else if (script.isEmpty()) {
        // A blank script clears all three targets, leaving the same shape as
        // currentEditorConfiguration gives.
        c.scriptPath.reset();
        c.scriptRelativePath.reset();
        c.moduleName.reset();
    } else {
        // A relative entry names a file of the project, never one beside
        // wherever the program was started.
        c.scriptPath = resolvedProjectEntry(script, state.projectRoot).value_or(script);
        c.scriptRelativePath.reset();
        // The relative path is rebuilt from the new full path and stays unset for a script outside
        // the project. Root /proj gives the prefix /proj/, six characters, so /proj/src/app.py
        // yields src/app.py. The trailing slash keeps /project/app.py from matching, and root / is
        // left alone because it already ends in one.
        if (const auto root = usableProjectRoot(state.projectRoot)) {
            const QString prefix = *root == QStringLiteral("/") ? *root : *root + QLatin1Char('/');
            if (c.scriptPath->startsWith(prefix) && c.scriptPath->size() > prefix.size())
                c.scriptRelativePath = c.scriptPath->mid(prefix.size());
        }
        c.moduleName.reset();
    }
    const QString directory = state.runWorkingDirectoryPath.trimmed();
    // Blank means no folder of its own, an absolute entry is kept, and a relative one is resolved
    // against the project, falling back to the typed text when that gives nothing.
    if (directory.isEmpty())
        c.workingDirectoryPath.reset();
    else if (directory.startsWith(QLatin1Char('/')))
        c.workingDirectoryPath = directory;
    else
        c.workingDirectoryPath = resolvedProjectEntry(directory, state.projectRoot).value_or(directory);
    c.arguments = QuelboRunArgumentsValidation::parse(state.runArgumentsText).arguments;
    c.environmentVariables = parseEnvironmentText(state.runEnvironmentText).variables;
    return c;
}

// Must run before selectedRunConfigurationID changes, because the id decides which entry receives
// the form text. If no entry has that id, the list stays as it is.
void commit(QuelboProjectSettingsEditState &state)
{
    const auto edited = editedConfiguration(state);
    if (!edited)
        return;
    for (auto &c : state.runConfigurations)
        if (c.id == edited->id)
            c = *edited;
}

// Replaces the form's run fields from the selected entry, so edits not yet committed are lost.
// With an unknown id the fields stay as they were. Interpreter, terminal and task fields belong to
// the whole project and are not touched.
void load(QuelboProjectSettingsEditState &state)
{
    const QuelboRunConfiguration *c = findConfiguration(state.runConfigurations, state.selectedRunConfigurationID);
    if (!c)
        return;
    state.runConfigurationName = c->name;
    state.runScriptPath = scriptTextOf(*c, usableProjectRoot(state.projectRoot));
    state.runsModule = c->runsModule();
    state.runModuleName = c->moduleName.value_or(QString());
    state.runWorkingDirectoryPath = c->workingDirectoryPath.value_or(usableProjectRoot(state.projectRoot).value_or(QString()));
    state.runArgumentsText = shellJoinedArguments(c->arguments);
    state.runEnvironmentText = environmentVariablesText(c->environmentVariables);
}

QString uniqueName(const QList<QuelboRunConfiguration> &configurations, const QString &base)
{
    QStringList names;
    for (const auto &c : configurations)
        names << c.name;
    if (!names.contains(base))
        return base;
    // Numbering starts at 2: with Python and Python 2 taken, the result is Python 3. The loop ends
    // because the list holds finitely many names.
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!names.contains(candidate))
            return candidate;
    }
}

// Gives an upper-case UUID with hyphens and no braces. add and duplicate take their ids from an
// IdMaker and do not call this directly.
QString newConfigurationID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void select(QuelboProjectSettingsEditState &state, const QString &id)
{
    // Reselecting the current entry does nothing. An unknown id is refused too, or the selection
    // would point at no entry and later commits would drop the form text.
    if (id == state.selectedRunConfigurationID || !findConfiguration(state.runConfigurations, id))
        return;
    commit(state);
    state.selectedRunConfigurationID = id;
    load(state);
}

void add(QuelboProjectSettingsEditState &state, const IdMaker &makeID)
{
    // Committing first keeps the edits of the entry being left, and puts a name just typed into
    // the list where uniqueName can see it.
    commit(state);
    QuelboRunConfiguration c;
    c.id = makeID();
    c.name = uniqueName(state.runConfigurations, QStringLiteral("Python"));
    c.workingDirectoryPath = usableProjectRoot(state.projectRoot);
    state.runConfigurations << c;
    state.selectedRunConfigurationID = c.id;
    load(state);
}

void duplicate(QuelboProjectSettingsEditState &state, const QString &id, const IdMaker &makeID)
{
    // Done before the lookup so that duplicating the selected entry copies the edits still in the
    // form.
    commit(state);
    const QuelboRunConfiguration *original = findConfiguration(state.runConfigurations, id);
    if (!original)
        return;
    QuelboRunConfiguration copy = *original;
    copy.id = makeID();
    // The original pointer is read for the last time here, because the append below may move the
    // list's storage. Main becomes Main Copy, and a second duplicate Main Copy 2.
    copy.name = uniqueName(state.runConfigurations, original->name + QStringLiteral(" Copy"));
    state.runConfigurations << copy;
    state.selectedRunConfigurationID = copy.id;
    load(state);
}

void remove(QuelboProjectSettingsEditState &state, const QString &id)
{
    // Keeps edits to the selected entry when another one is removed; when the selected one goes,
    // the committed text goes with it.
    commit(state);
    const bool wasSelected = id == state.selectedRunConfigurationID;
    state.runConfigurations.removeIf([&id](const QuelboRunConfiguration &c) { return c.id == id; });
    if (state.runConfigurations.isEmpty())
        state.runConfigurations << currentEditorConfiguration(usableProjectRoot(state.projectRoot));
    // Removing some other entry leaves the selection and the form alone. Otherwise the first
    // remaining entry is selected and loaded.
    if (wasSelected) {
        state.selectedRunConfigurationID = state.runConfigurations.first().id;
        load(state);
    }
}

// A failed validation gives nullopt, and saveValidationMessage tells the reason. The state passed
// in is not changed, because the commit goes to a copy.
std::optional<QuelboProjectSettingsResult> result(const QuelboProjectSettingsEditState &state)
{
    if (saveValidationMessage(state))
        return std::nullopt;
    QuelboProjectSettingsEditState committed = state;
    commit(committed);
    QuelboProjectSettingsResult r;
    r.interpreterMode = state.interpreterMode;
    r.customInterpreterPath = state.customInterpreterPath.trimmed();
    // A relative terminal folder is kept as the project folder it names.
    const auto terminal = validatedWorkingDirectory(state.terminalWorkingDirectoryPath, state.projectRoot);
    r.terminalWorkingDirectoryPath = terminal.entry.isEmpty() ? QString() : terminal.resolvedPath;
    r.languageServerEnabled = state.languageServerEnabled;
    r.runConfigurations = committed.runConfigurations;
    r.activeRunConfigurationID = state.selectedRunConfigurationID;
    for (auto task : quelboProjectSettingsEditedTasks())
        r.projectTaskArguments.insert(quelboProjectTaskRaw(task),
                                      QuelboRunArgumentsValidation::parse(state.taskArgumentsTexts.value(task)).arguments);
    if (state.opened) {
        // The sheet as it opened, committed the same way, against the edits.
        QuelboProjectSettingsEditState untouched(*state.opened, state.selectedSection);
        // Loading and committing can rewrite a configuration without any edit: one with no folder
        // may open showing /proj and is then committed with /proj. Treating both sides alike keeps
        // that from counting as a change.
        commit(untouched);
        // Surrounding spaces do not count as a change, but an edited custom path does even when
        // custom mode is off.
        r.interpreterChanged = state.interpreterMode != state.opened->interpreterMode
                               || state.customInterpreterPath.trimmed() != state.opened->customInterpreterPath.trimmed();
        // Choosing a different active configuration counts as a change even when the lists are
        // equal.
        r.runConfigurationsChanged = committed.runConfigurations != untouched.runConfigurations
                                     || state.selectedRunConfigurationID != state.opened->selectedRunConfigurationID;
    }
    return r;
}

// Only the embedded mode is replaced, and in the state itself; any other mode comes back
// unchanged.
QuelboInterpreterMode prepareModeForPyright(QuelboProjectSettingsEditState &state)
{
    if (state.interpreterMode == QuelboInterpreterMode::embedded)
        state.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    return state.interpreterMode;
}

// Packs inputs of the install decision into one string, so equal keys mean none of them changed.
// The last two words are true:false once tools were inspected and Pyright was not found, and
// false:false with no tool status. The attempted flag is not part of the key.
QString automaticPyrightCheckKey(const QuelboProjectSettingsEditState &state)
{
    const auto word = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    const auto &tools = state.displayedProjectToolStatus;
    return QStringList{word(state.languageServerEnabled), quelboInterpreterModeRaw(state.interpreterMode),
                       word(state.displayedHelperAvailable), word(state.displayedVirtualEnvironmentExists),
                       word(tools && tools->toolsInspected), word(tools && tools->pyrightAvailable)}
        .join(QLatin1Char(':'));
}

// The toolsInspected test separates missing from not yet known: before an inspection, a false
// pyrightAvailable proves nothing. The attempted flag is read here but not set.
bool shouldInstallPyrightAutomatically(const QuelboProjectSettingsEditState &state)
{
    const auto &tools = state.displayedProjectToolStatus;
    return !state.automaticPyrightInstallationAttempted && state.languageServerEnabled &&
           state.interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment && state.displayedHelperAvailable &&
           state.displayedVirtualEnvironmentExists && tools && tools->toolsInspected && !tools->pyrightAvailable;
}

} // namespace QuelboProjectSettingsRules
