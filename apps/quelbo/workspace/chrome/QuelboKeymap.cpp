/*
 * Holds the keyboard shortcuts in one table and answers from it. buildTable() makes the rows,
 * nearly all through menu(), focus() and hint(); table() builds them once, and shortcut(),
 * sequence() and text() look them up by id. problems() checks a list of rows and gives a sentence
 * for each clash, missing key, desktop key or misleading label it finds, while markdownTable()
 * writes the table out as documentation. A row is an action heard in a whole window, an action
 * heard while one widget has the focus, a label that only shows a key, or a mouse gesture.
 */
#include "QuelboKeymap.h"

#include <QHash>
#include <QSet>

namespace {
using I = QuelboShortcutID;
using Scope = QuelboShortcutScope;
using Kind = QuelboShortcutKind;

// Makes a row for an action heard in a whole window. Scope and kind stay at the struct's defaults,
// and problems() treats the row as a window-wide action only while those are Scope::window and
// Kind::action. The windows argument is a set of bits, tested there with &, so a row may belong to
// the project window, the launcher or both.
QuelboShortcut menu(I id, const char *place, const char *title, const char *macOS, const char *linuxKey, int windows = QuelboProjectWindow,
                    const char *note = nullptr)
{
    QuelboShortcut s{id, place, title, macOS, QKeySequence(QString::fromLatin1(linuxKey))};
    s.windows = windows;
    s.note = note;
    return s;
}

// Makes a row for a key heard in one kind of widget. overridesWindow says that the key is meant to
// win over a window-wide action with the same sequence: Ctrl+C in the terminal sends 0x03 although
// the Edit menu has it for Copy. Without the flag problems() reports the key as hiding the menu's.
QuelboShortcut focus(I id, Scope scope, const char *place, const char *title, const char *macOS, const char *linuxKey,
                     bool overridesWindow = false)
{
    QuelboShortcut s{id, place, title, macOS, QKeySequence(QString::fromLatin1(linuxKey))};
    s.scope = scope;
    s.overridesWindow = overridesWindow;
    return s;
}

// Makes a row for a key that is only drawn as a label. names is the id of the action the label
// speaks for, and problems() demands that both rows hold the same sequence, so whoever changes an
// action's key must change its hints too. For example, hintFindUsages names findReferences, and
// both hold Alt+F7.
QuelboShortcut hint(I id, const char *place, const char *title, const char *macOS, const char *linuxKey,
                    std::optional<I> names = std::nullopt, int windows = QuelboProjectWindow, const char *note = nullptr)
{
    QuelboShortcut s{id, place, title, macOS, QKeySequence(QString::fromLatin1(linuxKey))};
    s.kind = Kind::hint;
    s.names = names;
    s.windows = windows;
    s.note = note;
    return s;
}

// Note for rows whose Mac key holds Control. Command becomes Ctrl and Option becomes Alt in rows
// such as Replace (Command+Option+F, Ctrl+Alt+F), which leaves Control without a fixed partner: it
// turns into Alt for Toggle Sidebar, gains a Shift for Run Current File and stays Ctrl for Join
// Lines.
const char *const kMacControl = "uses the Mac's Control key: a free form chosen by hand";

// The order of the rows matters: markdownTable() prints in it, and when two rows clash problems()
// names the earlier one first. Use an id once, as the lookup maps keep the last row of a repeated
// id. A second key for one command therefore has its own id, as runCurrentFileSecondKey (F5) has
// beside runCurrentFile.
QList<QuelboShortcut> buildTable()
{
    const int both = QuelboEveryWindow;
    // Built field by field, since none of the three helpers sets a gesture. The sequence stays
    // empty because a QKeySequence cannot express a mouse click, and Kind::gesture keeps the row
    // out of the checks for clashes and missing keys.
    QuelboShortcut addCaret{I::editorAddCaret, "Code editor", "Add a caret", "Option-click", QKeySequence()};
    addCaret.scope = Scope::editor;
    addCaret.kind = Kind::gesture;
    addCaret.gesture = "Alt+Click";

    // A new Linux key has to be free in the windows that hear it, must not be one
    // isDesktopReserved() knows, and must match the hints that name its row. Reformat Code shows
    // the effect: Command+Option+L would become Ctrl+Alt+L, which the desktop takes, so Shift is
    // added. One key may serve twice when no window hears both, as Ctrl+K does for Commit in the
    // project window and for the search in the launcher.
    return {
        menu(I::settings, "Application menu", "Settings…", "Command+,", "Ctrl+,", both),
        menu(I::quit, "Application menu", "Quit Quelbo", "Command+Q", "Ctrl+Q", both),

        menu(I::showNextTab, "Window menu", "Show Next Tab", "Command+Shift+]", "Ctrl+Shift+]"),
        menu(I::showPreviousTab, "Window menu", "Show Previous Tab", "Command+Shift+[", "Ctrl+Shift+["),

        menu(I::newFile, "File menu", "New File…", "Command+N", "Ctrl+N", both),
        menu(I::openProject, "File menu", "Open Project…", "Command+O", "Ctrl+O", both,
             "also the launcher's Open Project button, which installs no key of its own"),
        menu(I::showProjectLauncher, "File menu", "Show Project Launcher", "Command+Shift+L", "Ctrl+Shift+L", both),
        menu(I::closeTab, "File menu", "Close Tab", "Command+W", "Ctrl+W"),
        menu(I::save, "File menu", "Save", "Command+S", "Ctrl+S"),
        menu(I::saveAs, "File menu", "Save As…", "Command+Shift+S", "Ctrl+Shift+S"),
        menu(I::projectSettings, "File menu", "Project Settings…", "Command+;", "Ctrl+;"),

        menu(I::undo, "Edit menu", "Undo", "Command+Z", "Ctrl+Z", both),
        menu(I::redo, "Edit menu", "Redo", "Command+Shift+Z", "Ctrl+Shift+Z", both),
        menu(I::cut, "Edit menu", "Cut", "Command+X", "Ctrl+X", both),
        menu(I::copy, "Edit menu", "Copy", "Command+C", "Ctrl+C", both),
        menu(I::paste, "Edit menu", "Paste", "Command+V", "Ctrl+V", both),
        menu(I::selectAll, "Edit menu", "Select All", "Command+A", "Ctrl+A", both),
        menu(I::joinLines, "Edit menu", "Join Lines", "Control+Shift+J", "Ctrl+Shift+J", QuelboProjectWindow, kMacControl),
        menu(I::find, "Edit menu", "Find…", "Command+F", "Ctrl+F"),
        menu(I::findNext, "Edit menu", "Find Next", "Command+G", "Ctrl+G"),
        menu(I::findPrevious, "Edit menu", "Find Previous", "Command+Shift+G", "Ctrl+Shift+G"),
        menu(I::replace, "Edit menu", "Replace…", "Command+Option+F", "Ctrl+Alt+F"),

        menu(I::toggleSidebar, "View menu", "Toggle Sidebar", "Command+Control+S", "Ctrl+Alt+S", QuelboProjectWindow, kMacControl),
        menu(I::searchWorkspace, "View › Tool Windows › Browse", "Search Workspace", "Command+Shift+F", "Ctrl+Shift+F"),
        menu(I::aiAssistant, "View › Tool Windows › Project Systems", "AI Assistant", "Command+Option+A", "Ctrl+Alt+A"),
        menu(I::editorOnly, "Editor view mode", "Editor only", "Control+Command+1", "Ctrl+Alt+1", QuelboProjectWindow, kMacControl),
        menu(I::editorAndPreview, "Editor view mode", "Editor and preview", "Control+Command+2", "Ctrl+Alt+2", QuelboProjectWindow,
             kMacControl),
        menu(I::previewOnly, "Editor view mode", "Preview only", "Control+Command+3", "Ctrl+Alt+3", QuelboProjectWindow, kMacControl),

        menu(I::goToFile, "Navigate menu", "Go to File…", "Command+Shift+O", "Ctrl+Shift+O"),
        menu(I::goToSymbol, "Navigate menu", "Go to Symbol…", "Command+Option+O", "Ctrl+Alt+O"),
        menu(I::recentFiles, "Navigate menu", "Recent Files…", "Command+E", "Ctrl+E"),
        menu(I::navigateBack, "Navigate menu", "Back", "Control+Command+Left Arrow", "Alt+Left", QuelboProjectWindow,
             "Ctrl+Alt+Left switches workspaces and Ctrl+Shift+Left selects by word: Alt+Left, as in browsers"),
        menu(I::navigateForward, "Navigate menu", "Forward", "Control+Command+Right Arrow", "Alt+Right", QuelboProjectWindow,
             "Ctrl+Alt+Right switches workspaces and Ctrl+Shift+Right selects by word: Alt+Right, as in browsers"),
        menu(I::nextProblem, "Navigate menu", "Next Problem", "F2", "F2"),
        menu(I::previousProblem, "Navigate menu", "Previous Problem", "Shift+F2", "Shift+F2"),
        menu(I::goToLine, "Navigate menu", "Go to Line…", "Command+L", "Ctrl+L"),
        menu(I::addBookmark, "Navigate menu", "Add Bookmark", "Option+F3", "Alt+F3"),
        menu(I::findReferences, "Navigate menu", "Find References", "Option+F7", "Alt+F7"),

        menu(I::reformatCode, "Code menu", "Reformat Code", "Command+Option+L", "Ctrl+Alt+Shift+L", QuelboProjectWindow,
             "Ctrl+Alt+L locks the screen"),
        menu(I::optimizeImports, "Code menu", "Optimize Imports", "Control+Option+O", "Ctrl+Alt+Shift+O", QuelboProjectWindow,
             "uses the Mac's Control key; Ctrl+Alt+O is Go to Symbol"),
        menu(I::completeSymbol, "Code menu", "Complete Symbol", "Control+Space", "Ctrl+Space", QuelboProjectWindow,
             "completion stays on Ctrl+Space, also inside the editors"),
        menu(I::addSelectionForNextOccurrence, "Code menu", "Add Selection for Next Occurrence", "Control+Command+D",
             "Ctrl+Alt+Shift+D", QuelboProjectWindow, "uses the Mac's Control key; Ctrl+Alt+D is Debug of the configuration"),
        menu(I::toggleLineComment, "Code menu", "Toggle Line Comment", "Command+/", "Ctrl+/"),
        menu(I::duplicateLineOrSelection, "Code menu", "Duplicate Line or Selection", "Command+D", "Ctrl+D"),

        menu(I::runCurrentFile, "Run menu", "Run Current File", "Control+R", "Ctrl+Shift+R", QuelboProjectWindow, kMacControl),
        menu(I::runCurrentFileSecondKey, "Run menu", "Run Current File", "(none)", "F5", QuelboProjectWindow,
             "a second key of the same item, the one Python beginners reach for; the menu shows the first"),
        menu(I::debugCurrentFile, "Run menu", "Debug Current File", "Control+D", "Ctrl+Shift+D", QuelboProjectWindow, kMacControl),
        menu(I::runActiveConfiguration, "Run menu", "Run (active configuration)", "Control+Option+R", "Ctrl+Alt+R",
             QuelboProjectWindow, kMacControl),
        menu(I::debugActiveConfiguration, "Run menu", "Debug (active configuration)", "Control+Option+D", "Ctrl+Alt+D",
             QuelboProjectWindow, kMacControl),
        menu(I::stop, "Run menu", "Stop", "Command+F2", "Ctrl+F2"),
        menu(I::toggleLineBreakpoint, "Run › Toggle Breakpoint", "Toggle Line Breakpoint", "Command+F8", "Ctrl+F8"),
        menu(I::viewBreakpoints, "Run menu", "View Breakpoints…", "Command+Shift+F8", "Ctrl+Shift+F8"),
        menu(I::showCoverage, "Run menu", "Show Coverage", "Command+Option+F6", "Ctrl+Shift+F6", QuelboProjectWindow,
             "Ctrl+Alt+F6 switches to a text console"),
        menu(I::stepOver, "Run › Debugging Actions", "Step Over", "F8", "F8"),
        menu(I::stepInto, "Run › Debugging Actions", "Step Into", "F7", "F7"),
        menu(I::stepOut, "Run › Debugging Actions", "Step Out", "Shift+F8", "Shift+F8"),
        menu(I::runToCursor, "Run › Debugging Actions", "Run to Cursor", "Option+F9", "Alt+F9"),
        menu(I::resumeProgram, "Run › Debugging Actions", "Resume Program", "Control+Command+R", "F9", QuelboProjectWindow,
             "uses the Mac's Control key; the Ctrl forms of R are taken and Ctrl+Alt+Shift+R starts GNOME's screen "
             "recorder, so the usual resume key F9"),
        menu(I::evaluateExpression, "Run › Debugging Actions", "Evaluate Expression…", "Option+F8", "Alt+F8"),

        menu(I::gitCommit, "Git menu", "Commit…", "Command+K", "Ctrl+K"),
        menu(I::gitPull, "Git menu", "Pull", "Command+T", "Ctrl+T"),
        menu(I::gitFetch, "Git menu", "Fetch", "Command+Shift+T", "Ctrl+Shift+T"),
        menu(I::gitPush, "Git menu", "Push…", "Command+Shift+K", "Ctrl+Shift+K"),

        menu(I::help, "Help menu", "Quelbo Help", "Command+?", "F1", both),

        menu(I::assistantSend, "AI Assistant", "Send", "Command-Return", "Ctrl+Return"),
        menu(I::launcherFocusSearch, "Project launcher", "Search your projects", "Command-K", "Ctrl+K", QuelboLauncherWindow),

        focus(I::editorExtendSelection, Scope::editor, "Code editor", "Extend Selection", "Option+Up Arrow", "Alt+Up"),
        focus(I::editorShrinkSelection, Scope::editor, "Code editor", "Shrink Selection", "Option+Down Arrow", "Alt+Down"),
        focus(I::editorSingleCaret, Scope::editor, "Code editor", "Leave one caret", "Escape", "Esc"),
        addCaret,

        focus(I::terminalInterrupt, Scope::terminal, "Terminal and consoles", "Send Ctrl+C (0x03)", "Control-C", "Ctrl+C", true),
        focus(I::terminalEndOfInput, Scope::terminal, "Terminal and consoles", "Send Ctrl+D (0x04)", "Control-D", "Ctrl+D", true),
        focus(I::terminalSuspend, Scope::terminal, "Terminal and consoles", "Send Ctrl+Z (0x1A)", "Control-Z", "Ctrl+Z", true),
        focus(I::terminalEscape, Scope::terminal, "Terminal and consoles", "Send Ctrl+[ (ESC)", "Control-[", "Ctrl+[", true),
        focus(I::terminalNul, Scope::terminal, "Terminal and consoles", "Send Ctrl+Space (NUL)", "Control-space", "Ctrl+Space", true),
        focus(I::terminalCopy, Scope::terminal, "Terminal and consoles", "Copy", "Command-C", "Ctrl+Shift+C"),
        focus(I::terminalPaste, Scope::terminal, "Terminal and consoles", "Paste", "Command-V", "Ctrl+Shift+V"),

        focus(I::comparisonNextChange, Scope::comparison, "Comparison panes", "Next change", "Option+Down Arrow", "Alt+Down"),
        focus(I::comparisonPreviousChange, Scope::comparison, "Comparison panes", "Previous change", "Option+Up Arrow", "Alt+Up"),
        focus(I::commitFromMessage, Scope::commitMessage, "Commit message", "Commit", "Command-Return", "Ctrl+Return", true),

        focus(I::paletteClose, Scope::palette, "Navigation palette", "Close the palette", "Escape", "Esc"),
        focus(I::variableCommit, Scope::variableEditor, "Console variables", "Set the edited value", "Return", "Return"),
        focus(I::variableCancel, Scope::variableEditor, "Console variables", "Stop editing", "Escape", "Esc"),
        focus(I::dialogDefault, Scope::dialog, "Sheets and dialogs", "The default button (Save, Install, …)", "Return", "Return"),
        focus(I::dialogCancel, Scope::dialog, "Sheets and dialogs", "Cancel or Close", "Escape", "Esc"),

        hint(I::hintNewPythonFile, "Project files, empty", "New Python file", "⌘N", "Ctrl+N", I::newFile),
        hint(I::hintWelcomeNewFile, "Welcome view", "Create New File", "Cmd+N", "Ctrl+N", I::newFile),
        hint(I::hintLauncherSearch, "Project launcher", "search field", "⌘K", "Ctrl+K", I::launcherFocusSearch, QuelboLauncherWindow),
        hint(I::hintFindInProject, "Search Workspace", "Find in Project", "⇧⌘F", "Ctrl+Shift+F", I::searchWorkspace),
        hint(I::hintReplaceInProject, "Search Workspace", "Replace in Project", "⇧⌘R", "", std::nullopt, QuelboProjectWindow,
             "no command has this key; its Linux form is Run Current File's, so the card shows no key"),
        hint(I::hintFindUsages, "Search Workspace", "Find Usages", "⌥F7", "Alt+F7", I::findReferences),
        hint(I::hintAddBookmark, "Bookmarks", "Add bookmark at the current cursor", "⌥F3", "Alt+F3", I::addBookmark),
        hint(I::hintToggleBreakpoint, "Bookmarks", "Toggle breakpoint at the current line", "⌘F8", "Ctrl+F8",
             I::toggleLineBreakpoint),
        hint(I::hintRunCurrentFile, "Run, empty", "Run the selected file", "⇧⌘R", "Ctrl+Shift+R", I::runCurrentFile),
    };
}

// Portable text does not change with platform or language, so it can serve as a hash key in
// problems() and as stable documentation in markdownTable(). Native text would show symbols on a
// Mac and may be translated elsewhere.
QString seqText(const QKeySequence &sequence) { return sequence.toString(QKeySequence::PortableText); }

// Besides messages and documentation, problems() builds its slots for focus keys from these names,
// so two scopes must not share one, or their keys would be taken for clashes. The switch has no
// default, which lets a compiler warn about an enumerator without a case.
QString scopeName(Scope scope)
{
    switch (scope) {
    case Scope::window: return QStringLiteral("window");
    case Scope::editor: return QStringLiteral("code editor");
    case Scope::terminal: return QStringLiteral("terminal");
    case Scope::comparison: return QStringLiteral("comparison");
    case Scope::commitMessage: return QStringLiteral("commit message");
    case Scope::palette: return QStringLiteral("navigation palette");
    case Scope::variableEditor: return QStringLiteral("variable editor");
    case Scope::dialog: return QStringLiteral("dialog");
    }
    return {};
}

// A gesture has an empty sequence, so its own text is shown instead: editorAddCaret gives
// Alt+Click.
QString displayText(const QuelboShortcut &s)
{
    if (s.kind == Kind::gesture)
        return QString::fromLatin1(s.gesture);
    return seqText(s.sequence);
}
} // namespace

namespace QuelboKeymap {

const QList<QuelboShortcut> &table()
{
    // Built on the first call and kept until the program ends. The list is const, so references to
    // its rows, such as those shortcut() hands out, stay valid.
    static const QList<QuelboShortcut> rows = buildTable();
    return rows;
}

// Looks the row up through a map from id to list position, built on the first call, instead of
// walking the table each time. An id passed in needs a row: value() gives 0 for an unknown one,
// and position 0 is the Settings row.
const QuelboShortcut &shortcut(QuelboShortcutID id)
{
    static const QHash<int, qsizetype> index = [] {
        QHash<int, qsizetype> map;
        for (qsizetype i = 0; i < table().size(); ++i)
            map.insert(int(table()[i].id), i);
        return map;
    }();
    return table()[index.value(int(id))];
}

QKeySequence sequence(QuelboShortcutID id) { return shortcut(id).sequence; }

QString text(QuelboShortcutID id) { return displayText(shortcut(id)); }

// Goes through the sequence chord by chord, as a QKeySequence can hold up to four and one reserved
// chord is enough to spoil the whole. An empty sequence has no chords and gives false.
bool isDesktopReserved(const QKeySequence &sequence)
{
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
        const int key = combination.key();
        if (mods & Qt::MetaModifier)
            return true;
        // Shift is not looked at here, so the next two tests also catch Ctrl+Alt+Shift with a
        // function key or an arrow.
        const bool ctrlAlt = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
        if (ctrlAlt && key >= Qt::Key_F1 && key <= Qt::Key_F12)
            return true;
        if (ctrlAlt && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down))
            return true;
        // These four are reserved only without Shift: Ctrl+Alt+L is refused, while
        // Ctrl+Alt+Shift+L passes.
        if (ctrlAlt && !(mods & Qt::ShiftModifier)
            && (key == Qt::Key_T || key == Qt::Key_L || key == Qt::Key_Delete || key == Qt::Key_Backspace))
            return true;
        if (ctrlAlt && (mods & Qt::ShiftModifier) && key == Qt::Key_R)
            return true; // GNOME's screen recorder
        // Tested for equality, so Alt must be the sole modifier; Alt+F3 and Alt+F7 pass by their
        // key.
        if (mods == Qt::AltModifier && key == Qt::Key_F4)
            return true;
    }
    return false;
}

// Checks the rows it is given, not table(), so a caller can pass a list of its own. The maps hold
// pointers into that list and live no longer than the call. One row can add several sentences, and
// an empty result means that no check found anything.
QStringList problems(const QList<QuelboShortcut> &rows)
{
    QStringList found;
    QHash<int, const QuelboShortcut *> byID;
    for (const QuelboShortcut &s : rows)
        byID.insert(int(s.id), &s);

    // Window-wide actions per window.
    for (int window : {int(QuelboProjectWindow), int(QuelboLauncherWindow)}) {
        // A fresh map for each window, so a key is compared only with keys heard in the same
        // window. Two clashing rows that both belong to both windows are reported twice, once per
        // pass.
        QHash<QString, const QuelboShortcut *> taken;
        for (const QuelboShortcut &s : rows) {
            if (s.kind != Kind::action || s.scope != Scope::window || !(s.windows & window))
                continue;
            const QString key = seqText(s.sequence);
            if (const QuelboShortcut *other = taken.value(key))
                found << QStringLiteral("%1 and %2 share %3").arg(other->title, s.title, key);
            // The later row replaces the earlier one, so three rows on one key give two sentences:
            // first and second, then second and third.
            taken.insert(key, &s);
        }
    }
    // Focus keys: unique in their widget, and never silently over a window key.
    QHash<QString, const QuelboShortcut *> windowKeys;
    for (const QuelboShortcut &s : rows) {
        if (s.kind == Kind::action && s.scope == Scope::window)
            windowKeys.insert(seqText(s.sequence), &s);
    }
    QHash<QString, const QuelboShortcut *> focusTaken;
    for (const QuelboShortcut &s : rows) {
        if (s.kind != Kind::action || s.scope == Scope::window)
            continue;
        const QString key = seqText(s.sequence);
        // With the scope in the slot, Alt+Up may extend the selection in the code editor and go to
        // the previous change in a comparison: code editor|Alt+Up and comparison|Alt+Up do not
        // clash.
        const QString slot = scopeName(s.scope) + QLatin1Char('|') + key;
        if (const QuelboShortcut *other = focusTaken.value(slot))
            found << QStringLiteral("%1 and %2 share %3 in the %4").arg(other->title, s.title, key, scopeName(s.scope));
        focusTaken.insert(slot, &s);
        // Ctrl+Return in the commit message passes although the assistant's Send has it
        // window-wide, because its row sets overridesWindow.
        if (const QuelboShortcut *window = windowKeys.value(key); window && !s.overridesWindow)
            found << QStringLiteral("%1 in the %2 hides %3 (%4)").arg(s.title, scopeName(s.scope), window->title, key);
    }
    for (const QuelboShortcut &s : rows) {
        if (s.kind == Kind::action && s.sequence.isEmpty())
            found << QStringLiteral("%1 has no key").arg(s.title);
        if (isDesktopReserved(s.sequence))
            found << QStringLiteral("%1 uses %2, which the desktop takes").arg(s.title, seqText(s.sequence));
        if (s.kind != Kind::hint || s.sequence.isEmpty())
            continue;
        // A label must show the key of the action it names, and no other
        // action's key: a key shown with nothing behind it does nothing.
        if (s.names) {
            const QuelboShortcut *named = byID.value(int(*s.names));
            // Also catches a hint whose named id has no row; the null test must come first, as the
            // comparison follows the pointer.
            if (!named || named->sequence != s.sequence)
                found << QStringLiteral("the hint %1 does not show its action's key").arg(s.title);
        } else if (const QuelboShortcut *window = windowKeys.value(seqText(s.sequence))) {
            found << QStringLiteral("the hint %1 shows %2, the key of %3").arg(s.title, seqText(s.sequence), window->title);
        } else {
            found << QStringLiteral("the hint %1 shows %2, which no action has").arg(s.title, seqText(s.sequence));
        }
    }
    return found;
}

QString markdownTable()
{
    QString out = QStringLiteral("| where | what | Mac | Linux | heard | note |\n|---|---|---|---|---|---|\n");
    for (const QuelboShortcut &s : table()) {
        QString heard;
        // Kind is tested before scope and windows, since a label is heard nowhere, whatever those
        // fields hold. The gesture row has the editor's scope and so reads "while the code editor
        // has focus".
        if (s.kind == Kind::hint)
            heard = QStringLiteral("label only");
        else if (s.scope != Scope::window)
            heard = QStringLiteral("while the ") + scopeName(s.scope) + QStringLiteral(" has focus");
        else if (s.windows == QuelboEveryWindow)
            heard = QStringLiteral("every window");
        else
            heard = s.windows == QuelboLauncherWindow ? QStringLiteral("launcher") : QStringLiteral("project window");
        const QString linuxKey = displayText(s);
        // One arg() call fills all six places together, so a percent sign with a digit inside a
        // title or note is not taken for a place. A | in a key is escaped because it would end the
        // table cell, and this is done on a copy because replace() changes the string itself.
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                   .arg(QString::fromUtf8(s.place), QString::fromUtf8(s.title), QString::fromUtf8(s.macOS),
                        linuxKey.isEmpty() ? QStringLiteral("(none)") : QString(linuxKey).replace(QLatin1Char('|'), QStringLiteral("\\|")),
                        heard, s.note ? QString::fromUtf8(s.note) : QString());
    }
    return out;
}

} // namespace QuelboKeymap
