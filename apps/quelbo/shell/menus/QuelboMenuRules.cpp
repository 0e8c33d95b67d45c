/*
 * Takes one snapshot of a project window's state and answers from it whether a menu item is
 * enabled and what its changing title says. QuelboMenuFacts::of does the reading from the session,
 * its model and its controllers; the rule and title functions then look at nothing but the facts
 * passed to them. A snapshot does not follow later changes, so it has to be taken again before the
 * rules are asked again. The remaining functions are helpers without state of their own for tab
 * switching, typed names, menu bar titles and the window list.
 */
#include "QuelboMenuRules.h"

#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/run/QuelboDebugController.h"
#include "apps/quelbo/workspace/run/QuelboProjectTaskAvailability.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

// A null session returns the facts as constructed, before any model is touched. The update,
// settings and feedback facts are not filled in here even with a session, so whoever needs those
// rules to hold must set them on the result.
QuelboMenuFacts QuelboMenuFacts::of(QuelboWorkspaceSession *session)
{
    QuelboMenuFacts facts;
    if (!session)
        return facts;
    QuelboWorkspaceModel *model = &session->model();
    // True for any session at all; no window is asked whether it has the focus.
    facts.workspaceFocused = true;
    const auto &tabs = model->editorTabs();
    facts.selectedFileURL = tabs.selectedFileURL();
    facts.openFileCount = int(tabs.openFiles().size());
    facts.selectedFileIsPython = tabs.isSelectedFilePython();
    // The first operand guards the dereference, as there may be no selected file.
    facts.selectedFilePreviewable = tabs.selectedFileURL() && QuelboEditorTabsModel::isPreviewable(*tabs.selectedFileURL());
    facts.webEditorActive = model->editorBridge().shownEngine() == QuelboEditorEngine::ace;
    facts.helperAvailable = model->helper().helperAvailable;
    facts.branchSupport = model->helperStatus().supportsBranchOperations();
    // A ".git" file (a linked worktree or a submodule) is a repository too.
    facts.repositoryPresent = QFileInfo::exists(QDir(model->projectURL().toLocalFile()).filePath(QStringLiteral(".git")));
    facts.gitOperationInProgress = model->git().gitOperationInProgress;
    facts.gitConflictOperation = session->services().workingTree().gitConflictOperation();
    facts.canRunActiveConfiguration = model->projectSettingsModel().canRunActiveConfiguration();
    facts.activeRunConfigurationName = model->projectSettingsModel().activeRunConfigurationName();
    facts.hasActiveExecution = session->execution().hasActiveExecution();
    const QuelboDebugController &debugging = session->debugging();
    facts.debuggerPaused = debugging.isDebuggerPaused();
    facts.pausedInSelectedFile = debugging.isPausedInSelectedFile();
    const auto &navigation = model->navigationModel().state();
    // The navigation lists are reduced to whether they hold anything, which is all the rules need
    // to know.
    facts.hasRecentFiles = !navigation.recentFiles.isEmpty();
    facts.canNavigateBack = !navigation.backStack.isEmpty();
    facts.canNavigateForward = !navigation.forwardStack.isEmpty();
    facts.hasDiagnostics = !model->results().diagnostics.isEmpty();
    facts.canTransformSelectedFile = model->editorActions().canTransformSelectedFile();

    // What the run side would refuse a project task for, before it is asked.
    QuelboProjectStatusActivity activity;
    activity.runningProjectTask = model->toolResults().state().runningProjectTask;
    activity.isInstallingProjectDependencies = session->services().packages().environmentPreparing();
    const QuelboProjectTaskAvailability::Inputs availability{model->helper().projectNeedSnapshot, activity,
                                                             QuelboToolchainFacts::application(), session->execution().projectNeedCheck()};
    // The refusals and the reason lines are worked out from the same task list and the same
    // inputs, so that the two agree with each other.
    const QList<QuelboProjectTask> offered = QuelboProjectStatusTaskMenu::offeredTasks();
    facts.projectTaskRefusals = QuelboProjectTaskAvailability::refusals(offered, availability);
    facts.projectTaskReasonLines = QuelboProjectTaskAvailability::reasonLines(offered, availability);
    return facts;
}

namespace QuelboMenuRules {

// Decides one rule from the facts alone. A rule about a project starts with the workspace flag, so
// without a workspace it is false whatever the other facts say.
bool holds(QuelboMenuRule rule, const QuelboMenuFacts &f)
{
    using R = QuelboMenuRule;
    const bool w = f.workspaceFocused;
    switch (rule) {
    case R::always: return true;
    case R::workspaceFocused: return w;
    case R::fileSelected: return w && f.selectedFileURL.has_value();
    case R::twoOrMoreTabs: return w && f.openFileCount >= 2;
    // This rule and the next two leave out the workspace flag, so they can hold in a window
    // without a project.
    case R::updateCheckPossible: return f.canCheckForUpdates;
    case R::settingsAvailable: return f.canShowSettings;
    case R::feedbackAvailable: return f.canShowFeedback;
    case R::webEditorFileSelected: return w && f.selectedFileURL && f.webEditorActive;
    case R::previewableFileSelected: return w && f.selectedFileURL && f.selectedFilePreviewable;
    case R::pythonFile: return w && f.selectedFileIsPython;
    case R::pythonFileWithHelper: return w && f.selectedFileIsPython && f.helperAvailable;
    // Offered whenever a project window is in front: a run that cannot
    // start says why where it was asked for, instead of a key doing nothing.
    case R::canRunConfiguration: return w;
    // Unlike the plain run rule above, this one does turn the item off when the active
    // configuration cannot run or the helper is absent.
    case R::canRunConfigurationWithHelper: return w && f.canRunActiveConfiguration && f.helperAvailable;
    case R::activeExecution: return w && f.hasActiveExecution;
    case R::debuggerPaused: return w && f.debuggerPaused;
    case R::pausedInSelectedFile: return w && f.pausedInSelectedFile;
    case R::recentFiles: return w && f.hasRecentFiles;
    case R::backHistory: return w && f.canNavigateBack;
    case R::forwardHistory: return w && f.canNavigateForward;
    case R::diagnostics: return w && f.hasDiagnostics;
    case R::canTransform: return w && f.canTransformSelectedFile;
    case R::repository: return w && f.repositoryPresent;
    case R::repositoryWithBranches: return w && f.repositoryPresent && f.branchSupport;
    case R::repositoryWithBranchesIdle: return w && f.repositoryPresent && f.branchSupport && !f.gitOperationInProgress;
    case R::repositoryWithHelperIdle: return w && f.repositoryPresent && f.helperAvailable && !f.gitOperationInProgress;
    // Rests on the recorded conflict and not on the repository fact; a running Git operation turns
    // it off until that operation ends.
    case R::conflictIdle: return w && f.gitConflictOperation.has_value() && !f.gitOperationInProgress;
    case R::noRepositoryWithHelperIdle: return w && !f.repositoryPresent && f.helperAvailable && !f.gitOperationInProgress;
    case R::unavailable: return false;
    }
    // Reached only by a value outside the cases above; such an item stays disabled.
    return false;
}

namespace {
// Without a workspace a general word stands in for the name, which gives the title Run
// “Configuration”.
QString configurationName(const QuelboMenuFacts &facts)
{
    return facts.workspaceFocused ? facts.activeRunConfigurationName : QStringLiteral("Configuration");
}
} // namespace

QString runConfigurationTitle(const QuelboMenuFacts &facts)
{
    return QStringLiteral("Run \u201C") + configurationName(facts) + QStringLiteral("\u201D");
}

QString debugConfigurationTitle(const QuelboMenuFacts &facts)
{
    return QStringLiteral("Debug \u201C") + configurationName(facts) + QStringLiteral("\u201D");
}

// Names the operation in conflict when there is one. The test comes before the dereference, and
// without a workspace or a conflict the title falls back to the merge wording.
QString abortTitle(const QuelboMenuFacts &facts)
{
    return facts.workspaceFocused && facts.gitConflictOperation ? QuelboGitConflict::abortTitle(*facts.gitConflictOperation)
                                                                 : QStringLiteral("Abort Merge");
}

// Gives the position in openFiles that lies offset steps from the selected file, wrapping at both
// ends. None when no file is open, none is selected or the selected one is not in the list. With a
// single tab the answer is that tab itself.
std::optional<int> adjacentTabIndex(const QList<QUrl> &openFiles, const std::optional<QUrl> &selected, int offset)
{
    if (openFiles.isEmpty() || !selected)
        return std::nullopt;
    // Both sides are cleaned before comparing, so "/a/./b" and "/a/b" count as the same file.
    const QString wanted = QDir::cleanPath(selected->toLocalFile());
    for (int index = 0; index < openFiles.size(); ++index) {
        if (QDir::cleanPath(openFiles[index].toLocalFile()) == wanted) {
            const int count = int(openFiles.size());
            // In C++ the remainder of a negative number is zero or negative, so count is added and
            // the remainder taken again. With 3 tabs, index 0 and offset -1: -1 % 3 is -1, plus 3
            // is 2, the last tab. Index 2 and offset 1 give 0, the first.
            return ((index + offset) % count + count) % count;
        }
    }
    return std::nullopt;
}

// Strips only spaces and tabs, and only at the ends; blanks inside the name stay. Two spaces, "my
// file" and a tab make 10 characters: start stops at 2, end at 9, and the 7 between are returned.
std::optional<QString> trimmedName(const QString &typed)
{
    qsizetype start = 0, end = typed.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(typed[start]))
        ++start;
    while (end > start && blank(typed[end - 1]))
        --end;
    // Empty or wholly blank text ends here: the first loop has moved start up to end, and the
    // second then has nothing to do.
    if (start == end)
        return std::nullopt;
    return typed.mid(start, end - start);
}

QString createdInMessage(const QUrl &projectURL)
{
    // Cleaning drops a trailing slash, after which fileName() would be empty: "/work/demo/" gives
    // "Created in demo."
    return QStringLiteral("Created in ") + QFileInfo(QDir::cleanPath(projectURL.toLocalFile())).fileName() + QStringLiteral(".");
}

QString menuBarTitle(const QString &title)
{
    // Alt+letter opens a menu of the bar, as in every desktop application
    // here: the usual letters, one per menu ("Run" takes its "u", as
    // "Refactor" has the "R").
    static const QHash<QString, QString> titles = {
        {QStringLiteral("File"), QStringLiteral("&File")},         {QStringLiteral("Edit"), QStringLiteral("&Edit")},
        {QStringLiteral("View"), QStringLiteral("&View")},         {QStringLiteral("Navigate"), QStringLiteral("&Navigate")},
        {QStringLiteral("Code"), QStringLiteral("&Code")},         {QStringLiteral("Refactor"), QStringLiteral("&Refactor")},
        {QStringLiteral("Run"), QStringLiteral("R&un")},           {QStringLiteral("Git"), QStringLiteral("&Git")},
        {QStringLiteral("Window"), QStringLiteral("&Window")},     {QStringLiteral("Help"), QStringLiteral("&Help")},
    };
    // A title that is not in the table comes back unchanged, without an Alt letter.
    return titles.value(title, title);
}

// Picks the windows to list, keeping their order. Each entry carries the window's position in the
// list passed in, not in the result: if window 0 is hidden, the first entry has index 1. The
// caller must therefore look it up in that same list.
QList<QuelboWindowMenuEntry> windowMenuEntries(const QList<QuelboOpenWindow> &windows)
{
    QList<QuelboWindowMenuEntry> entries;
    for (int index = 0; index < windows.size(); ++index) {
        const QuelboOpenWindow &window = windows[index];
        // Trimming serves only this test for a blank title; the entry keeps the title's own
        // spaces.
        if (!window.visible || !window.normalWindow || window.title.trimmed().isEmpty())
            continue;
        // Qt menus read a single "&" as the mark of a shortcut letter, so it is doubled to be
        // shown: "R&D" becomes "R&&D". The replacement works in place, hence the copy of the
        // title.
        entries.append({index, QString(window.title).replace(QLatin1Char('&'), QStringLiteral("&&")), window.active});
    }
    return entries;
}

} // namespace QuelboMenuRules
