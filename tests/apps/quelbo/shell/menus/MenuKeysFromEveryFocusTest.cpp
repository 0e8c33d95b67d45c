// Every key the menus show, pressed where a keyboard user is: the real
// window with its real menu bar, the real editors (the web editor's page in
// the real web engine), the dock's terminals, a panel's list and a text
// field. A key runs its menu item from every focus but where the focused
// widget uses the same key for its own editing.
#include "tests/apps/quelbo/shell/menus/WholeWindowTest.h"
#include "PrivateDisplay.h"

#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/shell/menus/QuelboApplicationCommands.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/dock/QuelboDebugSurface.h"
#include "apps/quelbo/workspace/dock/QuelboInteractiveTerminalView.h"
#include "apps/quelbo/workspace/dock/QuelboTerminalSurface.h"
#include "apps/quelbo/workspace/dock/QuelboTerminalTextView.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/panels/QuelboFindPanel.h"
#include "apps/quelbo/workspace/panels/QuelboProjectPanel.h"
#include "apps/quelbo/workspace/panels/QuelboProjectTreeView.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include <functional>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using I = QuelboShortcutID;

const char *const onDisplayVariable = "QUELBO_MENU_KEYS_CHILD";

// The keys a text field edits with: the clipboard, undo and select all.
const QSet<I> fieldEditing{I::undo, I::redo, I::cut, I::copy, I::paste, I::selectAll};
// A one-line field also goes to the end of its line with Ctrl+E, as every
// X desktop's fields do.
const QSet<I> lineFieldEditing = fieldEditing + QSet<I>{I::recentFiles};
// In a terminal Ctrl with a letter is the shell's or pdb's: the line's
// editing (Ctrl+A, Ctrl+E, Ctrl+K, Ctrl+W, Ctrl+T, Ctrl+L, Ctrl+N ...),
// interrupt and end of input, and Ctrl+Space sends NUL. Ctrl+Q and Ctrl+S
// (flow control) are not.
const QSet<I> terminalBytes{I::newFile, I::openProject, I::closeTab,  I::undo,        I::cut,       I::copy,
                            I::paste,   I::selectAll,   I::find,      I::findNext,    I::recentFiles, I::goToLine,
                            I::duplicateLineOrSelection, I::gitCommit, I::gitPull, I::completeSymbol};

class MenuKeysFromEveryFocus : public WholeWindowTest, public ::testing::WithParamInterface<QuelboEditorEngine> {
protected:
    MenuKeysFromEveryFocus() : WholeWindowTest("x = 1\nprint(x)\n") {}

    template <typename T>
    T *shown(const std::function<bool(T *)> &which = {})
    {
        T *found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (T *candidate : window->view().findChildren<T *>())
                if (candidate->isVisible() && (!which || which(candidate)))
                    found = candidate;
            return found != nullptr;
        }, 10000);
        return found;
    }

    QWidget *terminalIn(QuelboResultsSurface surface)
    {
        workspaceParts(*model).layoutModel.showResultsSurface(surface);
        if (surface == QuelboResultsSurface::debug) {
            auto *debug = shown<QuelboDebugSurface>();
            return debug && debug->consoleBody() ? debug->consoleBody()->terminal()->textView() : nullptr;
        }
        auto *body = shown<QuelboTerminalSurface>([surface](QuelboTerminalSurface *s) { return s->surface() == surface; });
        return body ? body->terminal()->textView() : nullptr;
    }
};

} // namespace

// On the X display users have: its key bindings are the ones the web
// engine and the text fields claim keys by.
TEST_P(MenuKeysFromEveryFocus, EachMenuKeyRunsItsItemUnlessTheFocusedWidgetEditsWithIt)
{
    if (!runsOnPrivateDisplay(onDisplayVariable))
        GTEST_SKIP() << "runs on a display of its own, started by MenuKeysOnARealDisplay";
    QuelboWorkspaceWindowStateStore(QUrl::fromLocalFile(projectPath), defaults).setString(std::nullopt, QuelboWorkspaceWindowStateStore::Key::openTabs);
    model = makeSession();
    // The terminals and the debugger stand on the Helper.
    workspaceParts(*model).helperStatus.reportStatus(true, QStringLiteral("1.0.0"));
    window = std::make_unique<TypingWindow>(model, GetParam(), url(QStringLiteral("a.py")), 0);
    ASSERT_TRUE(window->ready());
    QuelboApplicationCommands *commands = QuelboApplicationCommands::install(&window->view(), model.session.get(), nullptr);
    commands->menuBar()->show(); // the window was shown before it had a menu bar
    window->view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->view()));

    // Something to paste: Qt 6.4 crashes pasting into a text view while the
    // X clipboard has no owner, as on a bare X server.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Each item counts its runs in place of doing its work (Quit, Settings
    // and the rest would end or cover the test).
    const QList<QuelboApplicationCommands::KeyedItem> items = commands->keyedItems();
    ASSERT_FALSE(items.isEmpty());
    QHash<QAction *, int> runs;
    for (const auto &keyed : items) {
        QObject::disconnect(keyed.action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(keyed.action, &QAction::triggered, keyed.action, [&runs, action = keyed.action] { ++runs[action]; });
    }

    // The editor keys the web page answers itself, as the menu items for
    // them would (the browser's clipboard and undo, and select all).
    const QSet<I> webEditorOwn = fieldEditing;
    const struct Focus {
        const char *name;
        std::function<QWidget *()> reach;
        QSet<I> own; // keys the widget edits with
    } focuses[] = {
        {"the code editor", [&] { return window->keyTarget(); }, GetParam() == QuelboEditorEngine::ace ? webEditorOwn : fieldEditing},
        {"the Terminal", [&] { return terminalIn(QuelboResultsSurface::terminal); }, terminalBytes},
        // (The Python Console is the same view; one that could not start, as
        // here without an interpreter behind it, takes no keys at all.)
        {"the Debug console", [&] { return terminalIn(QuelboResultsSurface::debug); }, terminalBytes},
        {"the project tree",
         [&] {
             workspaceParts(*model).layoutModel.revealPanel(QuelboWorkspacePanelID::project);
             auto *panel = shown<QuelboProjectPanel>();
             return panel ? static_cast<QWidget *>(panel->tree()) : nullptr;
         },
         {}},
        {"the search field",
         [&] {
             workspaceParts(*model).layoutModel.revealPanel(QuelboWorkspacePanelID::search);
             auto *panel = shown<QuelboFindPanel>();
             return panel ? static_cast<QWidget *>(panel->searchField()) : nullptr;
         },
         lineFieldEditing},
    };
    for (const Focus &focus : focuses) {
        QWidget *target = focus.reach();
        ASSERT_TRUE(target) << focus.name << " is not shown";
        for (const auto &keyed : items) {
            // The focus is put back before each key: some items would move it.
            target->activateWindow();
            target->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }, 5000)) << focus.name;
            // An item's enabling follows the model; here only its key is tried.
            keyed.action->setEnabled(true);
            runs.clear();
            const QKeySequence key = QuelboKeymap::sequence(keyed.shortcut);
            QTest::keySequence(target, key);
            const bool ownKey = focus.own.contains(keyed.shortcut);
            EXPECT_EQ(runs.value(keyed.action), ownKey ? 0 : 1)
                << key.toString().toStdString() << " (" << keyed.path.join(QStringLiteral(" > ")).toStdString() << ") from "
                << focus.name << (ownKey ? " ran the menu item though the widget edits with it" : " did not run its menu item");
            for (auto other = runs.cbegin(); other != runs.cend(); ++other)
                EXPECT_TRUE(other.key() == keyed.action || other.value() == 0)
                    << key.toString().toStdString() << " from " << focus.name << " ran " << other.key()->text().toStdString();
        }
    }
}

TEST(MenuKeysOnARealDisplay, EachMenuKeyFromEveryFocus)
{
    if (runsOnPrivateDisplay(onDisplayVariable))
        GTEST_SKIP();
    // One process for each editor, as the application runs one.
    for (const char *editor : {"WebEditor", "NativeEditor"})
        runOnPrivateDisplay(onDisplayVariable, QStringLiteral("BothEditors/MenuKeysFromEveryFocus.EachMenuKey*/") + QLatin1String(editor), 1);
}

INSTANTIATE_TEST_SUITE_P(BothEditors, MenuKeysFromEveryFocus, ::testing::Values(QuelboEditorEngine::ace, QuelboEditorEngine::native),
                         editorEngineName);

// Every key the window shows a user, in a label, a button, a field's
// placeholder, a tooltip or a menu, is one of the keymap's that does
// something in a project window, written as Linux writes it.
TEST_P(MenuKeysFromEveryFocus, EveryKeyTheWindowShowsIsOneThatWorks)
{
    model = makeSession();
    workspaceParts(*model).helperStatus.reportStatus(true, QStringLiteral("1.0.0"));
    window = std::make_unique<TypingWindow>(model, GetParam(), url(QStringLiteral("a.py")), 0);
    ASSERT_TRUE(window->ready());
    QuelboApplicationCommands::install(&window->view(), model.session.get(), nullptr)->menuBar()->show();
    // The places a beginner reads first: the panels and the dock's surfaces.
    for (const QuelboWorkspacePanelID panel : {QuelboWorkspacePanelID::search, QuelboWorkspacePanelID::bookmarks,
                                               QuelboWorkspacePanelID::commit, QuelboWorkspacePanelID::project}) {
        workspaceParts(*model).layoutModel.revealPanel(panel);
        QTest::qWait(50);
    }
    for (const QuelboResultsSurface surface : {QuelboResultsSurface::run, QuelboResultsSurface::debug, QuelboResultsSurface::terminal,
                                               QuelboResultsSurface::problems}) {
        workspaceParts(*model).layoutModel.showResultsSurface(surface);
        QTest::qWait(50);
    }

    QStringList shown;
    for (QWidget *widget : window->view().findChildren<QWidget *>()) {
        shown << widget->toolTip() << widget->accessibleDescription();
        if (auto *label = qobject_cast<QLabel *>(widget))
            shown << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            shown << button->text();
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            shown << field->placeholderText();
    }
    for (QAction *action : window->view().findChildren<QAction *>())
        shown << action->text() << action->toolTip() << action->shortcut().toString(QKeySequence::NativeText);

    QHash<QString, const QuelboShortcut *> live;
    for (const QuelboShortcut &entry : QuelboKeymap::table())
        if (entry.kind == QuelboShortcutKind::action && !entry.sequence.isEmpty() && (entry.windows & QuelboProjectWindow))
            live.insert(entry.sequence.toString(QKeySequence::PortableText), &entry);
    static const QRegularExpression key(QStringLiteral(
        R"((?<![\w+])((?:(?:Ctrl|Alt|Shift|Meta)\+)+(?:F\d{1,2}|Return|Enter|Space|Tab|Up|Down|Left|Right|Home|End|Esc|Delete|Backspace|PgUp|PgDown|[A-Z0-9,;/\[\]])|F\d{1,2})(?![\w+]))"));
    static const QRegularExpression macGlyph(QStringLiteral("[\u2318\u2325\u21E7\u2303]"));
    int keysSeen = 0;
    for (const QString &text : std::as_const(shown)) {
        EXPECT_FALSE(text.contains(macGlyph)) << "a Mac key in \"" << text.toStdString() << "\"";
        for (auto match = key.globalMatch(text); match.hasNext();) {
            const QString written = match.next().captured(1);
            const QString portable = QKeySequence::fromString(written, QKeySequence::NativeText).toString(QKeySequence::PortableText);
            ++keysSeen;
            EXPECT_TRUE(live.contains(portable)) << written.toStdString() << " in \"" << text.toStdString() << "\" does nothing here";
        }
    }
    EXPECT_GT(keysSeen, 10) << "the window shows its keys in its menus and hints";
}
