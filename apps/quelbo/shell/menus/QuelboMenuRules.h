#pragma once

#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QuelboNativeWorkspaceModel;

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
    // Application-wide, with or without a project window.
    bool canCheckForUpdates = false;
    bool canShowSettings = false;
    bool canShowFeedback = false;

    // The facts of a project window's model; none gives the facts of a
    // window without a project (the launcher).
    static QuelboMenuFacts of(QuelboNativeWorkspaceModel *model);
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

} // namespace QuelboMenuRules
