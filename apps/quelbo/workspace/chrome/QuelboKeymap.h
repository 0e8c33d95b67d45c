#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

// Every keyboard shortcut of the application, in one table: menus, editors,
// the terminal, panels and the text-only hints that name a key. Menus and
// views take their sequences and help-tag texts from here, never spell a
// key themselves.
enum class QuelboShortcutID {
    // application menu
    settings,
    quit,
    // Window menu
    showNextTab,
    showPreviousTab,
    // File menu
    newFile,
    openProject,
    showProjectLauncher,
    closeTab,
    save,
    saveAs,
    projectSettings,
    // Edit menu
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
    joinLines,
    find,
    findNext,
    findPrevious,
    replace,
    // View menu and the editor's view-mode items
    toggleSidebar,
    searchWorkspace,
    aiAssistant,
    editorOnly,
    editorAndPreview,
    previewOnly,
    // Navigate menu
    goToFile,
    goToSymbol,
    recentFiles,
    navigateBack,
    navigateForward,
    nextProblem,
    previousProblem,
    goToLine,
    addBookmark,
    findReferences,
    // Code menu
    reformatCode,
    optimizeImports,
    completeSymbol,
    addSelectionForNextOccurrence,
    toggleLineComment,
    duplicateLineOrSelection,
    // Run menu
    runCurrentFile,
    runCurrentFileSecondKey,
    debugCurrentFile,
    runActiveConfiguration,
    debugActiveConfiguration,
    stop,
    toggleLineBreakpoint,
    viewBreakpoints,
    showCoverage,
    stepOver,
    stepInto,
    stepOut,
    runToCursor,
    resumeProgram,
    evaluateExpression,
    // Git menu
    gitCommit,
    gitPull,
    gitFetch,
    gitPush,
    // Help menu
    help,
    // project window, outside the menus
    assistantSend,
    // launcher window
    launcherFocusSearch,
    // native code editor (while it has focus)
    editorExtendSelection,
    editorShrinkSelection,
    editorSingleCaret,
    editorAddCaret,
    // terminal and consoles (while one has focus)
    terminalInterrupt,
    terminalEndOfInput,
    terminalSuspend,
    terminalEscape,
    terminalNul,
    terminalCopy,
    terminalPaste,
    // the comparison panes (while they have focus)
    comparisonNextChange,
    comparisonPreviousChange,
    // the commit message (while it has focus)
    commitFromMessage,
    // navigation palette, variable editor, dialogs
    paletteClose,
    variableCommit,
    variableCancel,
    dialogDefault,
    dialogCancel,
    // labels only: texts in views that name a key
    hintNewPythonFile,
    hintWelcomeNewFile,
    hintLauncherSearch,
    hintFindInProject,
    hintReplaceInProject,
    hintFindUsages,
    hintAddBookmark,
    hintToggleBreakpoint,
    hintRunCurrentFile,
};

// Where a shortcut is heard: window-wide (menus and window buttons) or only
// while one kind of widget has the keyboard focus.
enum class QuelboShortcutScope { window, editor, terminal, comparison, commitMessage, palette, variableEditor, dialog };

enum class QuelboShortcutKind {
    action,  // a key that does something
    gesture, // a modifier held with the mouse; no key sequence
    hint,    // a text in a view; nothing is installed
};

// The windows a window-wide shortcut is live in (the launcher has the menu
// bar too, with the project items disabled).
enum QuelboShortcutWindow { QuelboProjectWindow = 1, QuelboLauncherWindow = 2, QuelboEveryWindow = 3 };

struct QuelboShortcut {
    QuelboShortcutID id;
    const char *place;  // menu or view, as the user finds it
    const char *title;  // what it does
    const char *macOS;  // the key as written for the Mac
    QKeySequence sequence; // the Linux key; empty for a gesture or a dropped hint
    QuelboShortcutScope scope = QuelboShortcutScope::window;
    int windows = QuelboProjectWindow;
    QuelboShortcutKind kind = QuelboShortcutKind::action;
    // A focus key that takes a window-wide sequence from the menus on purpose
    // (the terminal's control bytes).
    bool overridesWindow = false;
    // For a hint: the action it names, whose key it shows.
    std::optional<QuelboShortcutID> names = std::nullopt;
    const char *gesture = nullptr; // the Linux text of a gesture
    const char *note = nullptr;    // why the Linux key is not the plain translation
};

namespace QuelboKeymap {

const QList<QuelboShortcut> &table();
const QuelboShortcut &shortcut(QuelboShortcutID id);
QKeySequence sequence(QuelboShortcutID id);
// The text a menu, help tag or label shows: "Ctrl+Alt+1", never Mac glyphs.
QString text(QuelboShortcutID id);

// Sequences the desktop keeps for itself: Ctrl+Alt with a function key, an
// arrow, T, L, Delete or Backspace, Alt+F4, GNOME's screen recorder, and
// anything with Super.
bool isDesktopReserved(const QKeySequence &sequence);

// Problems of the table: two live actions of one window on one sequence, a
// focus key shadowing a window key without saying so, a desktop sequence, a
// hint showing another action's key. Empty when the table is sound.
QStringList problems(const QList<QuelboShortcut> &table);

// The table as docs/keymap.md shows it.
QString markdownTable();

} // namespace QuelboKeymap
