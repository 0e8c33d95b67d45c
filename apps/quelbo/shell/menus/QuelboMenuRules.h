#pragma once

#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"
#include "apps/quelbo/project/QuelboProjectTask.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QString>
#include <QUrl>

#include <optional>

class QuelboWorkspaceSession;

// What the menu bar's enabling rules and changing titles read of the
// focused project window, gathered at once so the rules stay pure.
struct QuelboMenuFacts {
    bool workspaceFocused = false;
    std::optional<QUrl> selectedFileURL;
    int openFileCount = 0;
    bool selectedFileIsPython = false;
    bool selectedFilePreviewable = false;
    bool webEditorActive = false;
    bool helperAvailable = false;
    bool branchSupport = false;
    bool repositoryPresent = false;
    bool gitOperationInProgress = false;
    std::optional<QuelboGitConflictOperation> gitConflictOperation;
    bool canRunActiveConfiguration = false;
    QString activeRunConfigurationName;
    bool hasActiveExecution = false;
    bool debuggerPaused = false;
    bool pausedInSelectedFile = false;
    bool hasRecentFiles = false;
    bool canNavigateBack = false;
    bool canNavigateForward = false;
    bool hasDiagnostics = false;
    bool canTransformSelectedFile = false;
    // Why each project task may not start now (a task not named may), by
    // the rule the overview's task buttons follow too, and those reasons
    // as the Project Actions menu says them.
    QMap<QuelboProjectTask, QString> projectTaskRefusals;
    QStringList projectTaskReasonLines;
    // Application-wide, with or without a project window.
    bool canCheckForUpdates = false;
    bool canShowSettings = false;
    bool canShowFeedback = false;

    // The facts of a project window's model; none gives the facts of a
    // window without a project (the launcher).
    static QuelboMenuFacts of(QuelboWorkspaceSession *session);
};

// The conditions that enable menu items. An item inside a submenu is
// enabled only when the submenu is too.
enum class QuelboMenuRule {
    always,
    workspaceFocused,
    fileSelected,
    twoOrMoreTabs,
    updateCheckPossible,
    settingsAvailable,
    feedbackAvailable,
    // Edit and View
    webEditorFileSelected,
    previewableFileSelected,
    // Run
    pythonFile,
    pythonFileWithHelper,
    canRunConfiguration,
    canRunConfigurationWithHelper,
    activeExecution,
    debuggerPaused,
    pausedInSelectedFile,
    // Navigate, Code and Refactor
    recentFiles,
    backHistory,
    forwardHistory,
    diagnostics,
    canTransform,
    // Git
    repository,
    repositoryWithBranches,
    repositoryWithBranchesIdle,
    repositoryWithHelperIdle,
    conflictIdle,
    noRepositoryWithHelperIdle,
    // An operation this build does not have yet: always off.
    unavailable,
};

// One top-level window as the Window menu sees it.
struct QuelboOpenWindow {
    QString title;
    bool visible = true;
    // A document or application window, not a dialog, popup or tool window.
    bool normalWindow = true;
    bool active = false;
};

// An item of the Window menu's list: the window's place in the list it was
// made from, the item's text and whether it is checked.
struct QuelboWindowMenuEntry {
    int window = 0;
    QString text;
    bool checked = false;
};

namespace QuelboMenuRules {

bool holds(QuelboMenuRule rule, const QuelboMenuFacts &facts);

// "Run “NAME”" and "Debug “NAME”"; "Configuration" without a project window.
QString runConfigurationTitle(const QuelboMenuFacts &facts);
QString debugConfigurationTitle(const QuelboMenuFacts &facts);
// "Abort Rebase" while a rebase is stopped, else "Abort Merge".
QString abortTitle(const QuelboMenuFacts &facts);
// The tab `offset` away from the selected one, wrapping; none when the
// selected file is not among the tabs.
std::optional<int> adjacentTabIndex(const QList<QUrl> &openFiles, const std::optional<QUrl> &selected, int offset);
// A typed name without the spaces and tabs around it; none when nothing is left.
std::optional<QString> trimmedName(const QString &typed);
// "Created in NAME." for a project folder.
QString createdInMessage(const QUrl &projectURL);

// A top menu's title as the menu bar shows it, with its Alt+letter mnemonic
// ("&File", "R&un"); any other title comes back as it is.
QString menuBarTitle(const QString &title);
// The Window menu's list of open windows, in the order given: the shown,
// titled normal windows, each title read literally ("&" is no mnemonic
// there), the active one checked.
QList<QuelboWindowMenuEntry> windowMenuEntries(const QList<QuelboOpenWindow> &windows);

} // namespace QuelboMenuRules
