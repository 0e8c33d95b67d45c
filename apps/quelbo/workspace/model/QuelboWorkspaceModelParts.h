#pragma once

class QuelboActiveEditor;
class QuelboAssistantEditsModel;
class QuelboBookmarksModel;
class QuelboCheckerActivityModel;
class QuelboDebugSessionModel;
class QuelboDocumentSavingModel;
class QuelboDocumentStateModel;
class QuelboEditorActionsModel;
class QuelboEditorTabsModel;
class QuelboGitModel;
class QuelboHelperStatusModel;
class QuelboLayoutModel;
class QuelboLocalHistoryStore;
class QuelboNavigationModel;
class QuelboProjectFileOperations;
class QuelboProjectReplaceModel;
class QuelboProjectSettingsModel;
class QuelboProjectTree;
class QuelboRunModel;
class QuelboSavedFileAnalysis;
class QuelboTerminalsModel;
class QuelboToolResultsModel;
class QuelboWindowProject;
class QuelboWorkspaceWindowStateStore;

// Opens a window's sub-models (QuelboWorkspaceModel::parts): only what
// composes a window can make one.
class QuelboWorkspacePartsKey {
    QuelboWorkspacePartsKey() = default;
    friend class QuelboWorkspaceComposition;
};

// What composes a project window derives from this to open its models'
// parts and hand each view and feature model the few of them it needs: the
// window's session, and whatever makes a window's models by hand.
class QuelboWorkspaceComposition {
protected:
    static QuelboWorkspacePartsKey partsKey() { return {}; }
};

// The sub-models of one project window the workspace model owns and
// changes only through their own operations, handed once to the window's
// composition. Whatever else works with the window is given the few of them
// it shows or drives through its constructor; the workspace model itself
// lends them out read-only.
struct QuelboWorkspaceModelParts {
    // The window's project: its folder, its record, the Helper client the
    // window talks through and the user defaults.
    QuelboWindowProject &project;
    // The tabs and the selected file.
    QuelboEditorTabsModel &editorTabs;
    // What the window knows of each file: kind, stamps, dirty, read-only and plain.
    QuelboDocumentStateModel &documentState;
    // Saving, its questions, and the copies of unsaved edits.
    QuelboDocumentSavingModel &documentSaving;
    // The editor the window shows, whichever engine draws it.
    QuelboActiveEditor &editorBridge;
    // Where the window shows its tools, surfaces and panels, and their sizes.
    QuelboLayoutModel &layoutModel;
    // What the window knows of the Helper and the project environment it reported.
    QuelboHelperStatusModel &helperStatus;
    // What the window shows of its Git repository.
    QuelboGitModel &gitModel;
    // The settings and clone dialogs, what the settings dialog reads and
    // saves, and the toolbar's run configuration.
    QuelboProjectSettingsModel &projectSettingsModel;
    // The debug session: its state, frames, variables and console.
    QuelboDebugSessionModel &debugger;
    // The Run surface: configurations, the transcript, input and the debugger's place.
    QuelboRunModel &runModel;
    // Tests, coverage, the profile, the problems and the project task that runs.
    QuelboToolResultsModel &toolResults;
    // The project's bookmarks and breakpoints.
    QuelboBookmarksModel &bookmarksModel;
    // The terminal, console and debug surfaces' states and Helper terminal sessions.
    QuelboTerminalsModel &terminalsModel;
    // Problem navigation, the editor transforms and the status line they report through.
    QuelboEditorActionsModel &editorActions;
    QuelboLocalHistoryStore &localHistoryStore;
    QuelboWorkspaceWindowStateStore &workspaceState;
    QuelboProjectTree &projectTree;
    // Creating, renaming, moving and deleting project files, which the tabs
    // and the per-file states follow.
    QuelboProjectFileOperations &fileOperations;
    // The recent files, Back and Forward, and the navigation palette.
    QuelboNavigationModel &navigationModel;
    // The check of each saved Python file and the diagnostics it leaves.
    QuelboSavedFileAnalysis &savedFileAnalysis;
    // Whether the project's checker analyses, and since when.
    QuelboCheckerActivityModel &checkerActivity;
    // The reviewed edits the assistant proposes, written all or none.
    QuelboAssistantEditsModel &assistantEditsModel;
    // Project-wide replace.
    QuelboProjectReplaceModel &projectReplaceModel;
};
