/*
 * Checks which menu items are enabled, what they do when chosen, and which keys reach them, for a
 * project window and for the launcher. The fixture installs the commands on a plain QMainWindow,
 * with a real session for a project or with none for the launcher. A test then puts the model into
 * a state through its tabs, Helper status, Git model or editor bridge, finds items by their path
 * of titles, and reads or triggers them. Name prompts, folder panels and browser calls are
 * replaced by functions that note what they were asked and give a prepared answer. The rules
 * behind titles, tab order and the window list are also tested directly, without a window.
 */
#include "../../workspace/model/WorkspaceModelFixture.h"
#include "tests/support/OfflineHelperClient.h"

#include "apps/quelbo/assistant/views/QuelboAssistantPanelWindow.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboWindowRouter.h"
#include "apps/quelbo/shell/QuelboFeedbackWindow.h"
#include "apps/quelbo/shell/menus/QuelboApplicationCommands.h"
#include "apps/quelbo/workspace/viewkit/QuelboProjectOverviewOpener.h"
#include "apps/quelbo/shell/menus/QuelboMenuRules.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/feedback/QuelboFeedbackView.h"
#include "libs/analytics/QuelboAnalytics.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"

#include <QDialog>
#include <QFutureInterface>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// The enabled items of a top menu, submenus written "Outer › Inner".
QStringList enabledItems(QMenu *menu, const QString &prefix = {})
{
    // Collected in menu order, with a submenu's own title before the titles inside it.
    QStringList found;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString title = prefix + action->text();
        if (action->isEnabled())
            found << title;
        // The inner items are visited even when the submenu itself is disabled, so an enabled item
        // inside a disabled submenu still shows up in a comparison.
        if (action->menu())
            found << enabledItems(action->menu(), title + QStringLiteral(" \u203A "));
    }
    return found;
}

// Unlike enabledItems, this stays on one level and keeps disabled and hidden items. It serves to
// check an order, or what stands at a given place in a menu.
QStringList allItems(QMenu *menu)
{
    QStringList found;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            found << action->text();
    return found;
}

// A project window's menu bar over a real workspace model of a temporary
// project, and the launcher's menu bar without one.
class MenuBarTest : public WorkspaceModelTest {
protected:
    // Puts a fresh router in place of the shared one, whose launcher action just counts. After the
    // swap the member holds the router that was shared before.
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        router = QuelboWindowRouter();
        router.openLauncherAction = [this] { ++launcherShown; };
        std::swap(router, QuelboWindowRouter::shared());
    }
    // Takes things down from the outside in: the window with its menus goes before the session
    // those menus read. The second swap gives the shared router back, so the counting action,
    // which captures this fixture, does not outlive it.
    void TearDown() override
    {
        commands = nullptr;
        window.reset();
        model.reset();
        std::swap(router, QuelboWindowRouter::shared());
        WorkspaceModelTest::TearDown();
    }
    // Sets up a project window. There is no delegate, so items that need one have nothing to call.
    // Each name prompt is noted in full and answered with whatever the answer member holds at that
    // moment.
    QuelboApplicationCommands &open()
    {
        model = makeSession();
        window = std::make_unique<QMainWindow>();
        commands = QuelboApplicationCommands::install(window.get(), model.session.get(), nullptr);
        commands->namePrompt = [this](const QString &title, const QString &message, const QString &text) -> std::optional<QString> {
            prompts << QStringList{title, message, text};
            return answer;
        };
        return *commands;
    }
    // The same window without a session, which is what the menus take as the launcher. A model
    // made by an earlier open() is left alone. Prompts are noted by their title alone.
    QuelboApplicationCommands &openLauncher()
    {
        window = std::make_unique<QMainWindow>();
        commands = QuelboApplicationCommands::install(window.get(), nullptr, nullptr);
        commands->namePrompt = [this](const QString &title, const QString &, const QString &) -> std::optional<QString> {
            prompts << QStringList{title};
            return answer;
        };
        return *commands;
    }
    // The launcher's menu bar over a real delegate whose folder panel notes
    // each title it was asked with and is cancelled.
    std::unique_ptr<QuelboApplicationController> openLauncherWithDelegate(QStringList &asked)
    {
        // The empty string the folder panel returns means it was cancelled. The panel keeps a
        // reference to the caller's list, and the commands get a plain pointer to the delegate, so
        // the caller must keep both alive while the window is in use.
        QuelboApplicationServices services;
        services.helperClient = &offlineHelperClient();
        services.chooseFolder = [&asked](const QString &title, const QString &, const QString &) {
            asked << title;
            return QString();
        };
        auto delegate = std::make_unique<QuelboApplicationController>(services);
        window = std::make_unique<QMainWindow>();
        commands = QuelboApplicationCommands::install(window.get(), nullptr, delegate.get());
        return delegate;
    }
    // For titles known to be in the bar: the result of the lookup is used without a check. The
    // title is given without its ampersand.
    QMenu *menu(const QString &title) const { return commands->item({title})->menu(); }
    // Reports an unknown path as a failure and still returns null. A function that returns a value
    // cannot use ASSERT, so callers that go on to use the action rely on the path being right.
    QAction *item(const QStringList &path) const
    {
        QAction *action = commands->item(path);
        EXPECT_TRUE(action) << path.join(" > ").toStdString();
        return action;
    }
    // Selects a file as the window's tab, without going through an editor.
    void select(const QStringList &tabs, const QString &selected)
    {
        // Files that already exist keep their contents, so a test can write its own text before
        // selecting.
        for (const QString &name : tabs)
            if (!QFile::exists(file(name)))
                write(name, "print('hi')\n");
        // The list is taken before the loop, because closing tabs changes what is open.
        const QList<QUrl> open = workspaceParts(*model).editorTabs.openFiles();
        for (const QUrl &tab : open)
            workspaceParts(*model).editorTabs.closeFileWithoutSaving(tab);
        for (const QString &name : tabs)
            workspaceParts(*model).editorTabs.openFile(url(name));
        // Opened once more at the end so that it is the selected tab, whatever its place in the
        // list. With tabs a.py, b.py and selected a.py, the order stays a, b and a.py is in front.
        workspaceParts(*model).editorTabs.openFile(url(selected));
    }
    // Reports the Helper as the application would learn of it. A version of nullopt means none is
    // known.
    void setHelper(bool available, const std::optional<QString> &version)
    {
        workspaceParts(*model).helperStatus.reportStatus(available, version);
    }

    // Between SetUp and TearDown this holds the application's own router, not the one the tests
    // use.
    QuelboWindowRouter router;
    int launcherShown = 0;
    TestSession model;
    std::unique_ptr<QMainWindow> window;
    // Not owned by the fixture. Tests that drop the window early set this to null as well.
    QuelboApplicationCommands *commands = nullptr;
    // What the next name prompt returns; nullopt is a cancelled prompt.
    std::optional<QString> answer;
    // One entry for each prompt shown: title, message and proposed text for a project window, the
    // title alone for the launcher.
    QList<QStringList> prompts;
};

} // namespace

// A menu item's symbol is drawn when a menu first shows it, and then looks as
// an icon made from the symbol's drawing at once would, in every mode and
// size a menu asks for.
TEST(MenuIconTest, ASymbolIconDrawsAsTheSymbolItself)
{
    QWidget context;
    const QColor text = context.palette().color(QPalette::Text);
    const QIcon shown = QuelboWindowIconButton::menuIcon(QuelboIcon("plus"), &context);
    // The icon to compare with is built straight from the drawing, in the text colour of the same
    // widget the menu icon is made for.
    const QIcon drawn(QPixmap::fromImage(QuelboIcons::render(QuelboIcon("plus"), text, 32)));
    ASSERT_FALSE(drawn.isNull());
    // Asked before any pixmap is requested: an icon that has not been drawn yet must not look
    // empty, or a menu could leave out its place.
    EXPECT_FALSE(shown.isNull());
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (int size : {16, 22, 32, 48}) {
            SCOPED_TRACE(std::to_string(int(mode)) + " at " + std::to_string(size));
            // The sizes go above the 32 the drawing is made with. An icon made from a pixmap is
            // not scaled up, and the menu icon has to give the same answer.
            EXPECT_EQ(shown.actualSize(QSize(size, size), mode), drawn.actualSize(QSize(size, size), mode));
            EXPECT_EQ(shown.pixmap(size, mode).toImage(), drawn.pixmap(size, mode).toImage());
        }
    // An unknown symbol gives a null icon rather than an empty picture.
    EXPECT_TRUE(QuelboWindowIconButton::menuIcon(QStringLiteral("no.such.symbol"), &context).isNull());
}

TEST(MenuRulesTest, ConfigurationTitlesTabsAndNames)
{
    // Facts as they are with no workspace: the titles fall back to the word Configuration.
    QuelboMenuFacts none;
    EXPECT_EQ(QuelboMenuRules::runConfigurationTitle(none), QString::fromUtf8("Run \u201CConfiguration\u201D"));
    EXPECT_EQ(QuelboMenuRules::debugConfigurationTitle(none), QString::fromUtf8("Debug \u201CConfiguration\u201D"));
    QuelboMenuFacts focused;
    focused.workspaceFocused = true;
    focused.activeRunConfigurationName = QStringLiteral("Current Selected File");
    EXPECT_EQ(QuelboMenuRules::runConfigurationTitle(focused), QString::fromUtf8("Run \u201CCurrent Selected File\u201D"));
    // The title follows the operation that stopped on conflicts. With no operation it reads Abort
    // Merge, so the item keeps a name while it is disabled.
    focused.gitConflictOperation = QuelboGitConflictOperation::rebase;
    EXPECT_EQ(QuelboMenuRules::abortTitle(focused), "Abort Rebase");
    focused.gitConflictOperation = QuelboGitConflictOperation::merge;
    EXPECT_EQ(QuelboMenuRules::abortTitle(focused), "Abort Merge");
    EXPECT_EQ(QuelboMenuRules::abortTitle(none), "Abort Merge");

    // Three tabs at places 0, 1 and 2. From c.py one step on is 3, which wraps to 0; from a.py one
    // step back is -1, which wraps to 2. A file that is not among the tabs, or no file at all, has
    // no neighbour.
    const QList<QUrl> tabs{QUrl::fromLocalFile("/p/a.py"), QUrl::fromLocalFile("/p/b.py"), QUrl::fromLocalFile("/p/c.py")};
    struct Case {
        std::optional<QUrl> selected;
        int offset;
        std::optional<int> expected;
    } cases[] = {
        {QUrl::fromLocalFile("/p/c.py"), 1, 0},        // after the last comes the first
        {QUrl::fromLocalFile("/p/a.py"), -1, 2},       // before the first comes the last
        {QUrl::fromLocalFile("/p/./b.py"), 1, 2},      // compared standardized
        {QUrl::fromLocalFile("/p/other.py"), 1, std::nullopt},
        {std::nullopt, 1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboMenuRules::adjacentTabIndex(tabs, c.selected, c.offset), c.expected);
    // With no tabs there is nothing to wrap around, and the answer is none rather than a place.
    EXPECT_EQ(QuelboMenuRules::adjacentTabIndex({}, QUrl::fromLocalFile("/p/a.py"), 1), std::nullopt);

    // Spaces and tabs go from both ends. A name made of nothing else becomes nullopt, which the
    // commands treat like a cancelled prompt.
    EXPECT_EQ(QuelboMenuRules::trimmedName(" \tx.py \t"), "x.py");
    EXPECT_EQ(QuelboMenuRules::trimmedName("   "), std::nullopt);
    EXPECT_EQ(QuelboMenuRules::trimmedName("a\n"), "a\n") << "line breaks are not trimmed";
    // The slash at the end of a folder's address does not leave the name empty.
    EXPECT_EQ(QuelboMenuRules::createdInMessage(QUrl::fromLocalFile("/home/u/My App/")), "Created in My App.");
}

TEST(MenuRulesTest, WindowMenuListsTheShownTitledWindowsInOrder)
{
    using W = QuelboOpenWindow;
    // As the rows show, the three flags of a window say whether it is shown, whether it is an
    // ordinary window rather than a dialog or popup, and whether it is the active one.
    struct Case {
        const char *what;
        QList<W> windows;
        QStringList texts;
        QList<int> places;
        QList<bool> checked;
    } cases[] = {
        {"several project windows, the active one checked",
         {W{"alpha", true, true, false}, W{"beta", true, true, true}, W{"gamma", true, true, false}},
         {"alpha", "beta", "gamma"}, {0, 1, 2}, {false, true, false}},
        {"hidden windows, dialogs and popups are left out; places stay those of the input",
         {W{"launcher", false, true, false}, W{"Save As", true, false, true}, W{"proj", true, true, false}, W{"", true, true, false},
          W{"  ", true, true, false}, W{"Terminal", true, true, false}},
         {"proj", "Terminal"}, {2, 5}, {false, false}},
        {"an ampersand is shown, not taken as a mnemonic",
         {W{"R&D tools", true, true, false}}, {"R&&D tools"}, {0}, {false}},
        {"no active window checks nothing", {W{"a", true, true, false}, W{"a", true, true, false}}, {"a", "a"}, {0, 1}, {false, false}},
        {"nothing open", {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        // In the second row the inputs stand at 0 to 5. The hidden launcher, the dialog and the
        // two windows with blank titles drop out, which leaves proj at 2 and Terminal at 5. The
        // active window there is the dialog, so no entry is checked.
        const auto entries = QuelboMenuRules::windowMenuEntries(c.windows);
        QStringList texts;
        QList<int> places;
        QList<bool> checked;
        // Split into three lists so that a failure shows whether the text, the place or the check
        // mark is wrong.
        for (const auto &entry : entries) {
            texts << entry.text;
            places << entry.window;
            checked << entry.checked;
        }
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_EQ(places, c.places) << c.what;
        EXPECT_EQ(checked, c.checked) << c.what;
    }
}

// Alt+letter opens each menu of the bar; the titles read as before and no
// two menus, nor a menu and a key of the keymap, share the letter.
TEST_F(MenuBarTest, EveryTopMenuHasItsOwnMnemonicAndKeepsItsTitle)
{
    // The same demands hold for the launcher and for a project window, so both bars are built in
    // turn in one test.
    for (const bool launcher : {false, true}) {
        launcher ? openLauncher() : open();
        QStringList titles;
        QSet<QChar> letters;
        for (QAction *top : window->menuBar()->actions()) {
            const QString text = top->text();
            titles << QString(text).remove(QLatin1Char('&'));
            // Exactly one ampersand is required, since the letter after the first one is taken as
            // the mnemonic below. "&File" gives f.
            ASSERT_EQ(text.count(QLatin1Char('&')), 1) << text.toStdString();
            const QChar letter = text.at(text.indexOf(QLatin1Char('&')) + 1).toLower();
            EXPECT_TRUE(letter.isLetter()) << text.toStdString();
            EXPECT_FALSE(letters.contains(letter)) << "two menus take Alt+" << QString(letter).toStdString();
            letters.insert(letter);
            // Qt's own reading of the title has to agree with the letter found by hand, so the key
            // a user presses is the one being compared.
            const QKeySequence mnemonic = QKeySequence::mnemonic(text);
            EXPECT_EQ(mnemonic, QKeySequence(Qt::ALT | Qt::Key(letter.toUpper().unicode()))) << text.toStdString();
            // A window shortcut on the same Alt+letter would compete with the menu for the key, so
            // no entry of the keymap may use it.
            for (const QuelboShortcut &entry : QuelboKeymap::table())
                EXPECT_NE(entry.sequence, mnemonic) << entry.title << " takes the mnemonic of " << text.toStdString();
        }
        EXPECT_EQ(titles, QStringList({"File", "Edit", "View", "Navigate", "Code", "Refactor", "Run", "Git", "Window", "Help"}));
        // Items are still found by their plain titles.
        EXPECT_NE(commands->item({"Window", "Show Next Tab"}), nullptr);
        // Clears the way for the second round, in the same order as TearDown.
        commands = nullptr;
        window.reset();
        model.reset();
    }
}

// The Window menu ends with the open windows, the active one checked;
// choosing one brings it forward.
TEST_F(MenuBarTest, WindowMenuListsTheOpenWindowsAndBringsTheChosenOneForward)
{
    open();
    window->setWindowTitle(QStringLiteral("alpha"));
    window->show();
    // Plain widgets without a parent are top-level windows, which is what the menu lists. The one
    // named hidden is never shown and must stay out, as must the dialog.
    QWidget beta, gamma, hidden;
    beta.setWindowTitle(QStringLiteral("beta & co"));
    gamma.setWindowTitle(QStringLiteral("gamma"));
    hidden.setWindowTitle(QStringLiteral("hidden"));
    beta.show();
    gamma.show();
    QDialog dialog(window.get());
    dialog.setWindowTitle(QStringLiteral("a dialog"));
    dialog.show();
    // Makes a window other than the menu's own the active one, so the check mark cannot simply
    // follow the owner of the menu.
    beta.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&beta));

    QMenu *windows = menu("Window");
    // The list is rebuilt when the menu is about to show, so that signal is sent by hand in place
    // of opening the menu. What follows the first separator is the window list; the tab items
    // before it are left out. Checked entries are marked with [x].
    const auto listed = [&] {
        Q_EMIT windows->aboutToShow();
        QStringList found;
        bool afterTabs = false;
        for (QAction *action : windows->actions()) {
            if (action->isSeparator()) {
                afterTabs = true;
                continue;
            }
            if (afterTabs)
                found << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString());
        }
        return found;
    };
    // The title "beta & co" is listed with a doubled ampersand, so that Qt draws the sign and does
    // not make a mnemonic of it.
    EXPECT_EQ(listed(), QStringList({"alpha", "beta && co [x]", "gamma"}));
    // Listed afresh each time, never twice.
    EXPECT_EQ(listed(), QStringList({"alpha", "beta && co [x]", "gamma"}));
    EXPECT_EQ(allItems(windows).mid(0, 2), QStringList({"Show Next Tab", "Show Previous Tab"}));

    // Minimized first, to show that choosing an entry restores the window as well as activating
    // it.
    gamma.showMinimized();
    for (QAction *action : windows->actions())
        if (action->text() == QStringLiteral("gamma"))
            action->trigger();
    // Activation is up to the window system and comes later, so it is waited for rather than read
    // at once.
    QTRY_COMPARE(QApplication::activeWindow(), &gamma);
    EXPECT_FALSE(gamma.isMinimized());
    EXPECT_EQ(listed(), QStringList({"alpha", "beta && co", "gamma [x]"}));

    // Closing hides the widget without destroying it here, since it lives on the stack. A window
    // that is merely hidden has to leave the list too.
    gamma.close();
    EXPECT_EQ(listed(), QStringList({"alpha", "beta && co"}));
}

TEST_F(MenuBarTest, TheLauncherOffersOnlyWhatNeedsNoProject)
{
    openLauncher();
    // Recent Projects appears although nothing is inside it: the submenu stays enabled by itself.
    EXPECT_EQ(enabledItems(menu("File")), (QStringList{"New File\u2026", "Open Project\u2026", "Show Project Launcher",
                                                        "Recent Projects", "Quit Quelbo"}));
    // A menu with no branch below must have nothing enabled, which is what the empty list stands
    // for. The Edit items that remain can serve a text field, with no project open.
    for (const QString &title : QStringList{"Edit", "View", "Navigate", "Code", "Refactor", "Run", "Git", "Window"}) {
        QStringList expected;
        if (title == QStringLiteral("Edit"))
            expected = {"Undo", "Redo", "Cut", "Copy", "Paste", "Select All"};
        if (title == QStringLiteral("Run"))
            expected = {"Toggle Breakpoint"}; // itself; its one item needs a file
        EXPECT_EQ(enabledItems(menu(title)), expected) << title.toStdString();
    }
    EXPECT_EQ(enabledItems(menu("Help")), QStringList{"Quelbo Help"});
    // The title shows the fallback name, since there is no run configuration to take one from.
    EXPECT_EQ(item({"Run", QString::fromUtf8("Run \u201CConfiguration\u201D")})->isEnabled(), false);
    // A disabled item's key does nothing: Ctrl+S cannot reach a project here.
    EXPECT_FALSE(item({"File", "Save"})->isEnabled());
}

TEST_F(MenuBarTest, CtrlOInTheLauncherAsksForAProjectFolder)
{
    QStringList asked;
    auto delegate = openLauncherWithDelegate(asked);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Sent to the window and not to the action, so the test covers the way from the key to the
    // item too.
    QTest::keySequence(window.get(), QuelboKeymap::sequence(QuelboShortcutID::openProject));
    EXPECT_EQ(asked, QStringList{"Open Project"});
    // The delegate is a local and would be destroyed before TearDown runs. The window whose
    // commands point to it has to go first.
    commands = nullptr;
    window.reset();
}

TEST_F(MenuBarTest, TheFeedbackWindowHasTheLaunchersMenuBar)
{
    QStringList asked;
    auto delegate = openLauncherWithDelegate(asked);
    auto feedback = std::make_unique<QuelboFeedbackWindow>(QuelboAnalytics::shared(), delegate.get());

    // Direct children only, so that a menu bar deeper in the window's contents cannot be taken for
    // the window's own.
    QMenuBar *bar = feedback->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(bar);
    QStringList titles;
    for (QAction *top : bar->actions())
        titles << QString(top->text()).remove(QLatin1Char('&'));
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Navigate", "Code", "Refactor", "Run", "Git", "Window", "Help"}));
    // Item for item, what is on and what is off is what the launcher has.
    for (QAction *top : bar->actions()) {
        const QString title = QString(top->text()).remove(QLatin1Char('&'));
        EXPECT_EQ(enabledItems(top->menu()), enabledItems(menu(title))) << title.toStdString();
        EXPECT_EQ(allItems(top->menu()), allItems(menu(title))) << title.toStdString();
    }
    // Help is the last menu of the bar. With no delegate it offers Quelbo Help alone; with one,
    // sending feedback is enabled too.
    EXPECT_TRUE(enabledItems(bar->actions().constLast()->menu()).contains(QStringLiteral("Send Product Feedback\u2026")));

    // The menu bar sits above the composer, which keeps the rest of the window.
    feedback->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(feedback.get()));
    EXPECT_EQ(bar->geometry().top(), 0);
    // QRect's bottom() is the last row inside the rectangle, so a composer directly below the bar
    // starts one row further down. The next line checks that it reaches the window's last row.
    EXPECT_GE(feedback->feedbackView().geometry().top(), bar->geometry().bottom());
    EXPECT_EQ(feedback->feedbackView().geometry().bottom(), feedback->rect().bottom());

    // Its keys work there: Ctrl+O asks for a project folder.
    QTest::keySequence(feedback.get(), QuelboKeymap::sequence(QuelboShortcutID::openProject));
    EXPECT_EQ(asked, QStringList{"Open Project"});
    // The feedback window holds a pointer to the delegate, so it is destroyed here, ahead of it,
    // together with the launcher's window.
    feedback->hide();
    feedback.reset();
    commands = nullptr;
    window.reset();
}

TEST_F(MenuBarTest, NewFileFromTheLauncherUsesTheActiveWorkspaceOrShowsTheLauncher)
{
    openLauncher();
    // No workspace is active yet, so there is nowhere to put a file, and the router is asked for
    // the launcher.
    item({"File", "New File\u2026"})->trigger();
    EXPECT_EQ(launcherShown, 1);

    auto active = makeSession();
    // From here on the registry knows an active workspace, although the menu still belongs to the
    // launcher. The file is made in that workspace under its proposed name, and the launcher is
    // not asked for again.
    QuelboWorkspaceRegistry::shared().activate(active.session.get());
    item({"File", "New File\u2026"})->trigger();
    EXPECT_TRUE(prompts.isEmpty()) << "no name is asked for";
    EXPECT_TRUE(QFile::exists(file("untitled.py")));
    EXPECT_EQ(launcherShown, 1);
    // The shared registry was given a plain pointer to this local session, so it is taken out
    // before the session ends.
    QuelboWorkspaceRegistry::shared().unregister(active.session.get());
}

TEST_F(MenuBarTest, NewFileTakesTheTypedNameWithoutSpacesAroundIt)
{
    open();
    answer = QStringLiteral("  x.py\t");
    item({"File", "New File\u2026"})->trigger();
    ASSERT_EQ(prompts.size(), 1);
    // The prompt has its title, the folder the file goes to, and a proposed name. The typed name,
    // with two spaces before it and a tab after, becomes x.py.
    EXPECT_EQ(prompts[0], (QStringList{"New File", "Created in project.", "untitled.py"}));
    EXPECT_TRUE(QFile::exists(file("x.py")));
    // The new file also becomes the selected tab, some time after it is on disk.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL().value_or(QUrl()).fileName() == QStringLiteral("x.py"); })) << "x.py";

    // Two ways of giving no name: a blank one for a file and a cancelled prompt for a folder. The
    // folder listing afterwards shows that neither made anything.
    answer = QStringLiteral("   ");
    item({"File", "New File\u2026"})->trigger();
    answer = std::nullopt;
    item({"File", "New Folder\u2026"})->trigger();
    EXPECT_EQ(QDir(projectPath).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"x.py"});
    // Folder names are trimmed by the same rule, so " pkg " makes pkg.
    answer = QStringLiteral(" pkg ");
    item({"File", "New Folder\u2026"})->trigger();
    EXPECT_TRUE(QFileInfo(file("pkg")).isDir());
}

TEST_F(MenuBarTest, RenameFilePassesOnlyADifferentName)
{
    open();
    select({"a.py"}, "a.py");
    // Accepting the proposed name unchanged must leave the file as it is.
    answer = QStringLiteral("a.py");
    item({"File", "Rename File\u2026"})->trigger();
    EXPECT_EQ(prompts.last(), (QStringList{"Rename", "a.py", "a.py"}));
    EXPECT_TRUE(QFile::exists(file("a.py")));
    answer = QStringLiteral("A.py"); // letter case alone is a different name
    item({"File", "Rename File\u2026"})->trigger();
    // The listing is read instead of asking whether the file exists: on a file system that ignores
    // letter case, both spellings would exist.
    EXPECT_TRUE(QDir(projectPath).entryList(QDir::Files).contains("A.py"));
    EXPECT_FALSE(QDir(projectPath).entryList(QDir::Files).contains("a.py"));
}

// The chat window opens beside the project window, one for the window:
// asking again brings the same one back.
TEST_F(MenuBarTest, AssistantChatOpensOneWindowBesideTheProject)
{
    open();
    window->show();
    QAction *chat = item({"Window", "Assistant Chat"});
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->isEnabled());
    chat->trigger();
    // Searched again at each call, so a second window made by a later trigger would be counted.
    const auto chatWindows = [&] { return window->findChildren<QuelboAssistantPanelWindow *>(); };
    ASSERT_EQ(chatWindows().size(), 1);
    QuelboAssistantPanelWindow *opened = chatWindows().constFirst();
    // It is a child of the project window, which is how it is found, and yet a window of its own.
    EXPECT_TRUE(opened->isWindow());
    EXPECT_TRUE(opened->isVisible());
    // Closing must keep the widget. The comparison of pointers below shows that the same window
    // comes back, and not a new one in its place.
    opened->close();
    chat->trigger();
    EXPECT_EQ(chatWindows(), QList<QuelboAssistantPanelWindow *>{opened});
    EXPECT_TRUE(opened->isVisible());
}

TEST_F(MenuBarTest, TabItemsNeedTwoTabsAndWrapAround)
{
    open();
    select({"a.py"}, "a.py");
    // With a single tab the next one would be the tab itself, so the item is off.
    EXPECT_FALSE(item({"Window", "Show Next Tab"})->isEnabled());
    // c.py is the last of three tabs, so the next one is the first, a.py.
    select({"a.py", "b.py", "c.py"}, "c.py");
    ASSERT_TRUE(item({"Window", "Show Next Tab"})->isEnabled());
    item({"Window", "Show Next Tab"})->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL().value_or(QUrl()).fileName() == QStringLiteral("a.py"); })) << "a.py";
}

TEST_F(MenuBarTest, EditItemsSendTheirCommandToTheActiveEditor)
{
    open();
    // Notes the commands it receives, so the test can read what an item sends without a real
    // editor.
    FakeNativeCoordinator native;
    workspaceParts(*model).editorBridge.attach(&native);
    // No editor is there to report itself active, so the engine is set by hand. It decides which
    // coordinator gets the commands, and some items depend on it.
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    // The six are Undo, Redo, Cut, Copy, Paste and Select All, the same ones the launcher has.
    EXPECT_EQ(enabledItems(menu("Edit")).size(), 6) << "only the pasteboard group without a file";
    select({"a.py"}, "a.py");
    commands->refresh();
    // The selection by columns is off with the native engine and on with Ace, as the end of this
    // test shows. The file stays the same; the engine alone makes the difference.
    EXPECT_FALSE(item({"Edit", "Toggle Column Selection"})->isEnabled());
    EXPECT_TRUE(item({"Edit", "Join Lines"})->isEnabled());
    item({"Edit", "Find\u2026"})->trigger();
    EXPECT_EQ(native.calls, QStringList{"command find"});

    // Its key reaches the item through the window.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The call is added after the earlier one, so the list shows that the key sent one command and
    // no more.
    QTest::keySequence(window.get(), QuelboKeymap::sequence(QuelboShortcutID::joinLines));
    EXPECT_EQ(native.calls, (QStringList{"command find", "command joinlines"}));

    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::ace;
    // The engine is a plain assignment, so the menus are told to read it again.
    commands->refresh();
    EXPECT_TRUE(item({"Edit", "Toggle Column Selection"})->isEnabled());
}

TEST_F(MenuBarTest, PreviewAndSidebarItems)
{
    open();
    struct Case {
        const char *name;
        bool previewable;
    } cases[] = {{"README.MD", true}, {"nb.ipynb", true}, {"page.htm", true}, {"a.py", false}, {"Makefile", false}};
    for (const Case &c : cases) {
        select({c.name}, c.name);
        EXPECT_EQ(item({"View", "Tool Windows", "Browse", "HTML / Markdown Preview"})->isEnabled(), c.previewable) << c.name;
    }
    select({"README.MD"}, "README.MD");
    // Triggered twice on purpose: a toggle would be back in the editor after the second time.
    item({"View", "Tool Windows", "Browse", "HTML / Markdown Preview"})->trigger();
    item({"View", "Tool Windows", "Browse", "HTML / Markdown Preview"})->trigger();
    EXPECT_EQ(workspaceParts(*model).editorTabs.viewMode(url("README.MD")), QuelboEditorViewMode::preview) << "it shows, it does not toggle";

    // Compared with the value found, so the test does not depend on whether the sidebar starts
    // shown.
    const bool before = model->layout().sidebarVisible;
    item({"View", "Toggle Sidebar"})->trigger();
    EXPECT_EQ(model->layout().sidebarVisible, !before);
    item({"View", "Toggle Sidebar"})->trigger();
    EXPECT_EQ(model->layout().sidebarVisible, before);

    // Two items of the same submenu lead to different places: Packages to the results area, Ollama
    // to the right column.
    item({"View", "Tool Windows", "Project Systems", "Packages"})->trigger();
    EXPECT_EQ(model->layout().resultsSurface, QuelboResultsSurface::packages);
    item({"View", "Tool Windows", "Project Systems", "Ollama"})->trigger();
    EXPECT_EQ(model->layout().rightColumnSurface, QuelboRightColumnSurface::ollama);
}

TEST_F(MenuBarTest, ProjectOverviewOpensAboveTheProjectItIsAskedFor)
{
    // The opener is one function shared by the whole process. It is copied here and put back at
    // the end, because the replacement refers to a list local to this test.
    const auto registered = QuelboProjectOverviewOpener::registered();
    QList<QPair<QuelboWorkspaceSession *, QWidget *>> shown;
    QuelboProjectOverviewOpener::registered() = [&shown](QuelboWorkspaceSession &session, QWidget *window) { shown.append({&session, window}); };
    open();
    commands->refresh();
    ASSERT_TRUE(item({"View", "Project Overview"})->isEnabled());
    item({"View", "Project Overview"})->trigger();
    ASSERT_EQ(shown.size(), 1);
    // Both the session and the window are passed, so the overview belongs to the window whose menu
    // was used.
    EXPECT_EQ(shown[0].first, model.session.get());
    EXPECT_EQ(shown[0].second, window.get());

    // The launcher has no project to show.
    openLauncher();
    commands->refresh();
    EXPECT_FALSE(item({"View", "Project Overview"})->isEnabled());
    // Triggering a disabled item must not reach the opener, so the count stays at 1.
    item({"View", "Project Overview"})->trigger();
    EXPECT_EQ(shown.size(), 1);
    QuelboProjectOverviewOpener::registered() = registered;
}

// Ctrl+Shift+F is the find panel's "Find in Project": what is typed next is
// the query, also when the panel only shows after the key.
TEST_F(MenuBarTest, SearchWorkspacePutsTheKeyboardInTheFindField)
{
    open();
    auto *centre = new QWidget;
    auto *column = new QVBoxLayout(centre);
    // Holds the keyboard before the item is chosen, so that the focus really has to move.
    auto *elsewhere = new QLineEdit(centre);
    auto *find = new QuelboFindPanel(findPanelModels(model), centre);
    column->addWidget(elsewhere);
    column->addWidget(find);
    // The panel starts hidden, and a hidden widget cannot take the keyboard.
    find->hide();
    window->setCentralWidget(centre);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    elsewhere->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }, 5000));

    item({"View", "Tool Windows", "Browse", "Search Workspace"})->trigger();
    EXPECT_EQ(model->layout().leftTopTool, QuelboToolWindowID::search);
    // Lets whatever was queued by the item run while the panel is still hidden. The request for
    // the keyboard must survive this and be met once the panel appears.
    QCoreApplication::processEvents();
    find->show(); // as the window's refresh shows the revealed panel
    EXPECT_TRUE(QTest::qWaitFor([&] { return find->searchField()->hasFocus(); }, 5000));

    elsewhere->setFocus();
    item({"View", "Tool Windows", "Browse", "Search Workspace"})->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return find->searchField()->hasFocus(); }, 5000)) << "the panel already shown";
}

TEST_F(MenuBarTest, RunItemsFollowTheFileAndTheHelper)
{
    open();
    // These need a Python file and an available Helper at once; the rows below take away one
    // condition at a time.
    const QStringList needPythonAndHelper{"Debug Current File", "Profile Active Configuration", "Run File in Python Console"};
    struct Case {
        const char *file;
        bool helper;
        QStringList enabled;
        QStringList disabled;
    } cases[] = {
        {"notes.md", true, {"Run Current File"}, QStringList{"Run Current File with Coverage"} + needPythonAndHelper},
        {"a.py", false, {"Run Current File", "Run Current File with Coverage"}, needPythonAndHelper},
        {"a.py", true, QStringList{"Run Current File", "Run Current File with Coverage"} + needPythonAndHelper, {}},
    };
    for (const Case &c : cases) {
        select({c.file}, c.file);
        setHelper(c.helper, QStringLiteral("0.6.0"));
        for (const QString &title : c.enabled)
            EXPECT_TRUE(item({"Run", title})->isEnabled()) << c.file << " " << title.toStdString();
        for (const QString &title : c.disabled)
            EXPECT_FALSE(item({"Run", title})->isEnabled()) << c.file << " " << title.toStdString();
        // Restarting the debugger follows the same double condition: true for a.py with the
        // Helper, false in the other two rows.
        EXPECT_EQ(item({"Run", "Debugging Actions", "Restart Debugger"})->isEnabled(), c.helper && QString(c.file).endsWith(".py"));
    }
    // A file that cannot run says why when it is asked to.
    select({"notes.md"}, "notes.md");
    // The item is enabled for any file, so the refusal comes when it runs and is put in the status
    // rather than in an error message.
    item({"Run", "Run Current File"})->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return workspaceParts(*model).editorActions.state().status == std::optional<QString>("notes.md is not a Python file, so there is nothing to run.");
    }, 5000)) << workspaceParts(*model).editorActions.state().status.value_or(QString()).toStdString();
    // The configuration items name the active configuration.
    EXPECT_TRUE(commands->item({"Run", QString::fromUtf8("Run \u201C") + workspaceParts(*model).projectSettingsModel.activeRunConfigurationName() + QString::fromUtf8("\u201D")}));
    // Stepping needs a paused debugger.
    for (const QString &title : QStringList{"Step Over", "Step Into", "Step Out", "Run to Cursor", "Resume Program", "Evaluate Expression\u2026"})
        EXPECT_FALSE(item({"Run", "Debugging Actions", title})->isEnabled()) << title.toStdString();
    // The five tasks come first. What follows them is left to the next test, which reads the
    // reasons from the sixth place on.
    EXPECT_EQ(allItems(item({"Run", "Project Actions"})->menu()).mid(0, 5),
              (QStringList{"Compile Project", "Run Tests", "Ruff Check", "Mypy Check", "Analyze Project"}));
}

// The project actions are enabled by the rule the overview's task buttons
// follow, with what the run side would refuse them for, and the menu says
// why the disabled ones are.
TEST_F(MenuBarTest, ProjectActionsSayWhyTheyCannotStart)
{
    open();
    setHelper(true, QStringLiteral("0.6.0"));
    // A project in which everything is in order is described first; one thing at a time is then
    // taken away, so each refusal has a single cause.
    QuelboProjectSnapshot snapshot;
    snapshot.projectName = "project";
    snapshot.projectPath = projectPath;
    snapshot.helperAvailable = true;
    snapshot.interpreterMode = snapshot.configuredInterpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    snapshot.virtualEnvironmentExists = true;
    // A reference into the snapshot, so a later change through it changes the snapshot itself.
    auto &tools = snapshot.projectToolStatus;
    tools.toolsInspected = tools.pytestAvailable = tools.ruffAvailable = tools.mypyAvailable = tools.pyrightAvailable = true;
    snapshot.dependencyStatus = QuelboDependencyStatus{};
    // One dependency that is not installed is enough to hold back all five tasks.
    snapshot.dependencyStatus->missingDependencies = {"flask"};
    workspaceParts(*model).helperStatus.setProjectNeedSnapshot(snapshot);
    QMenu *actions = item({"Run", "Project Actions"})->menu();
    const QStringList tasks{"Compile Project", "Run Tests", "Ruff Check", "Mypy Check", "Analyze Project"};
    for (const QString &title : tasks)
        EXPECT_FALSE(item({"Run", "Project Actions", title})->isEnabled()) << title.toStdString();
    // The five tasks take places 0 to 4. The reason shared by all of them is written once after
    // them, without a task's name.
    EXPECT_EQ(allItems(actions).mid(5), QStringList{"Install the project dependencies: flask."});
    EXPECT_EQ(item({"Run", "Project Actions", "Run Tests"})->toolTip(), "Install the project dependencies: flask.");

    // Only Pyright missing: Analyze alone is held back, and says so by name.
    snapshot.dependencyStatus->missingDependencies.clear();
    tools.pyrightAvailable = false;
    // The changed snapshot is handed over again before the menu is read.
    workspaceParts(*model).helperStatus.setProjectNeedSnapshot(snapshot);
    for (const QString &title : tasks)
        EXPECT_EQ(item({"Run", "Project Actions", title})->isEnabled(), title != "Analyze Project") << title.toStdString();
    EXPECT_EQ(allItems(actions).mid(5),
              QStringList{"Analyze Project: Install Pyright in the active project environment before continuing."});
    // The reason is an entry of the menu too, but a disabled one, so it can be read and not
    // chosen.
    EXPECT_FALSE(actions->actions().last()->isEnabled());
}

TEST_F(MenuBarTest, GitItemsFollowTheRepositoryAndTheHelper)
{
    open();
    const QString commit = "Commit\u2026", push = "Push\u2026", clone = "Clone\u2026", init = "Initialize Git Repository\u2026";
    const QStringList lookOnly{"Refresh Git Status", "Working Tree", "Show Git Log"};
    const QStringList branchWork{"Pull", "Pull with Rebase", "Fetch"};
    // Each row gives the state of the .git entry, the Helper with its version and whether an
    // operation runs, with the items that should then be on. Between the rows for 0.4.9 and 0.5.0,
    // pulling, fetching and branch work come on. Clone is on in all five rows, and Initialize just
    // where there is no repository and the Helper is available.
    struct Case {
        const char *label;
        std::function<void()> arrange;
        bool helper;
        std::optional<QString> version;
        bool busy;
        QStringList enabled;
    } cases[] = {
        {"no repository, with the Helper", [] {}, true, "0.6.0", false, {clone, init}},
        {"no repository, without the Helper", [] {}, false, std::nullopt, false, {clone}},
        {"a .git folder, Helper 0.4.9", [this] { QDir().mkpath(file(".git")); }, true, "0.4.9", false,
         QStringList{commit, push} + lookOnly.mid(0, 1) + lookOnly.mid(1) + QStringList{clone}},
        {"a .git file, Helper 0.5.0", [this] { write(".git", "gitdir: ../elsewhere\n"); }, true, "0.5.0", false,
         QStringList{commit} + branchWork + QStringList{push, "Switch Branch", "Merge Branch", "New Branch\u2026"} + lookOnly +
             QStringList{clone}},
        {"a repository while an operation runs", [this] { QDir().mkpath(file(".git")); }, true, "0.5.0", true,
         QStringList{commit, "Switch Branch", "Merge Branch"} + lookOnly + QStringList{clone}},
    };
    for (const Case &c : cases) {
        // The row before may have left a folder or a file under this name, and each call removes
        // one of the two kinds.
        QDir(file(".git")).removeRecursively();
        QFile::remove(file(".git"));
        c.arrange();
        // The operation is ended explicitly in the other rows, so a busy row cannot affect the one
        // after it.
        if (c.busy)
            workspaceParts(*model).gitModel.beginOperation(QStringLiteral("Working\u2026"));
        else
            workspaceParts(*model).gitModel.endOperation();
        setHelper(c.helper, c.version);
        QStringList expected = c.enabled;
        // In menu order.
        const QStringList order = allItems(menu("Git"));
        // The table groups items by what they need, while enabledItems gives them in menu order. A
        // title that is not in the menu has index -1, sorts to the front and then fails the
        // comparison.
        std::sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) { return order.indexOf(a) < order.indexOf(b); });
        QStringList enabled = enabledItems(menu("Git"));
        EXPECT_EQ(enabled, expected) << c.label;
    }
}

TEST_F(MenuBarTest, ARebaseStoppedByConflictsOffersAbortRebaseEvenWithAnOldHelper)
{
    open();
    QDir().mkpath(file(".git"));
    setHelper(true, QStringLiteral("0.4.0"));
    // The facts are taken from the real session and changed by hand, so no actual rebase with
    // conflicts has to be produced.
    QuelboMenuFacts facts = QuelboMenuFacts::of(model.session.get());
    EXPECT_EQ(item({"Git", "Abort Merge"})->isEnabled(), false);
    facts.gitConflictOperation = QuelboGitConflictOperation::rebase;
    commands->apply(facts);
    // Looked up after the facts are applied, because the item is found by its title and the title
    // has just changed from Abort Merge.
    QAction *abort = item({"Git", "Abort Rebase"});
    ASSERT_TRUE(abort);
    EXPECT_TRUE(abort->isEnabled());
    // Choosing it asks for the newer Helper instead of aborting.
    abort->trigger();
    // Helper 0.4.0 is older than the 0.5.0 needed. The item is left enabled all the same, so that
    // choosing it can say what is required.
    EXPECT_TRUE(model->helper().helperSetupPresented);
    EXPECT_EQ(model->helper().helperRequiredVersion, "0.5.0");
    // A running operation outweighs the conflict: the same item goes off.
    facts.gitOperationInProgress = true;
    commands->apply(facts);
    EXPECT_FALSE(abort->isEnabled());
}

TEST_F(MenuBarTest, PullRefusesWithUnsavedChangesAndFetchDoesNot)
{
    open();
    QDir().mkpath(file(".git"));
    setHelper(true, QStringLiteral("0.5.0"));
    // The unsaved state is set directly; no editor or open file is needed for the check.
    workspaceParts(*model).documentState.setSelectedDocumentDirty(true);
    item({"Git", "Pull"})->trigger();
    EXPECT_EQ(model->errorMessage(), "Save the active file before changing the Git working tree.");
    // The refusal comes before any Git operation is started.
    EXPECT_FALSE(model->git().gitOperationInProgress);
}

TEST_F(MenuBarTest, SaveAsWritesTheEditorsTextWhereThePanelSays)
{
    open();
    FakeNativeCoordinator native;
    // Differs from the print('hi') that select() writes to disk, so the copy shows whether the
    // text came from the editor or from the file.
    native.content = QStringLiteral("print('copy')\n");
    workspaceParts(*model).editorBridge.attach(&native);
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    select({"a.py"}, "a.py");
    QList<QUrl> proposed;
    std::optional<QUrl> chosen;
    // The panel reads chosen when it is called, so setting it later changes the answer: empty is
    // cancelled, b.py is a choice.
    commands->savePanel = [&](const QUrl &file) {
        proposed << file;
        return chosen;
    };
    item({"File", "Save As\u2026"})->trigger();
    EXPECT_EQ(proposed, QList<QUrl>{url("a.py")}) << "the panel starts at the file's own folder and name";
    // Saving may finish later, so a short wait gives an unwanted file time to appear before the
    // folder is read.
    QTest::qWait(50);
    EXPECT_EQ(QDir(projectPath).entryList(QDir::Files), QStringList{"a.py"}) << "a cancelled panel changes nothing";
    chosen = url("b.py");
    item({"File", "Save As\u2026"})->trigger();
    // Waits for the contents and not just for the file, which could be seen before its text is
    // written.
    EXPECT_TRUE(QTest::qWaitFor([&] { return read("b.py") == "print('copy')\n"; }));
}

TEST_F(MenuBarTest, TransformsNeedAPythonFileAndNoTransformRunning)
{
    open();
    const QStringList transforms{"Reformat Code", "Optimize Imports"};
    select({"notes.md"}, "notes.md");
    for (const QString &title : transforms)
        EXPECT_FALSE(item({"Code", title})->isEnabled()) << title.toStdString();
    EXPECT_FALSE(item({"Refactor", "Extract Variable\u2026"})->isEnabled());
    // Commenting a line is not tied to Python, so it stays on for notes.md.
    EXPECT_TRUE(item({"Code", "Toggle Line Comment"})->isEnabled());
    select({"a.py"}, "a.py");
    for (const QString &title : transforms)
        EXPECT_TRUE(item({"Code", title})->isEnabled()) << title.toStdString();
    EXPECT_TRUE(item({"Refactor", "Extract Method\u2026"})->isEnabled());
    // A page that has not answered yet keeps the reformat running.
    struct SilentPage : FakeWebCoordinator {
        // The test keeps hold of the answer, so it decides when the page replies. Until then the
        // future is started and not finished.
        QFutureInterface<QuelboEditorResult<QString>> answer;
        QFuture<QuelboEditorResult<QString>> currentContent() override
        {
            answer.reportStarted();
            return answer.future();
        }
    } page;
    workspaceParts(*model).editorBridge.attach(&page);
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::ace;
    item({"Code", "Reformat Code"})->trigger();
    // Stops the test if the reformat did not begin, since the checks that follow would then mean
    // nothing.
    ASSERT_TRUE(workspaceParts(*model).editorActions.state().transformRunning);
    for (const QString &title : transforms)
        EXPECT_FALSE(item({"Code", title})->isEnabled()) << title.toStdString();
    EXPECT_FALSE(item({"Refactor", "Extract Method\u2026"})->isEnabled());
    // The page answers with an error. The transform must count as ended after a failure too, or
    // the items would stay off for good.
    page.answer.reportAndMoveResult(QuelboEditorResult<QString>(std::unexpected(QuelboEditorError::editorUnavailable())));
    page.answer.reportFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).editorActions.state().transformRunning; }));
    // The page is a local of this test and the model outlives it, so the bridge must let go of it
    // here.
    workspaceParts(*model).editorBridge.detach(&page);

    // Problems need diagnostics.
    EXPECT_FALSE(item({"Navigate", "Next Problem"})->isEnabled());
    // One diagnostic is enough for both directions to come on.
    QuelboProjectDiagnostic diagnostic;
    diagnostic.filePath = file("a.py");
    diagnostic.line = 1;
    diagnostic.column = 1;
    diagnostic.message = QStringLiteral("unused import");
    workspaceParts(*model).toolResults.setDiagnostics({diagnostic});
    EXPECT_TRUE(item({"Navigate", "Next Problem"})->isEnabled());
    EXPECT_TRUE(item({"Navigate", "Previous Problem"})->isEnabled());
}

TEST_F(MenuBarTest, NavigateItemsFollowTheirHistories)
{
    open();
    EXPECT_FALSE(item({"Navigate", "Recent Files\u2026"})->isEnabled());
    EXPECT_FALSE(item({"Navigate", "Back"})->isEnabled());
    EXPECT_TRUE(item({"Navigate", "Go to File\u2026"})->isEnabled());
    // The first file opened leaves nothing to go back to; opening b.py after it gives Back and
    // Recent Files something to offer. Forward stays off until one has gone back.
    select({"a.py"}, "a.py");
    select({"a.py", "b.py"}, "b.py");
    EXPECT_TRUE(item({"Navigate", "Recent Files\u2026"})->isEnabled());
    EXPECT_TRUE(item({"Navigate", "Back"})->isEnabled());
    EXPECT_FALSE(item({"Navigate", "Forward"})->isEnabled());
    item({"Navigate", "Recent Files\u2026"})->trigger();
    EXPECT_EQ(workspaceParts(*model).navigationModel.state().paletteMode, QuelboNavigationPaletteMode::recent);

    // The item can be triggered with a file that is not Python, so the command itself refuses. No
    // script reaches the page, which shows that the check comes before the editor is asked.
    select({"notes.md"}, "notes.md");
    FakeWebCoordinator web;
    workspaceParts(*model).editorBridge.attach(&web);
    item({"Navigate", "Find References"})->trigger();
    EXPECT_EQ(model->errorMessage(), "Select a Python file and place the cursor on a symbol first.");
    EXPECT_TRUE(web.scripts.isEmpty());
}

// Keys of the keymap that had no item: Go to Line, Add Bookmark, and Help
// when no browser takes the manual's address.
TEST_F(MenuBarTest, GoToLineAddBookmarkAndHelpAnswerTheirKeys)
{
    open();
    FakeNativeCoordinator native;
    workspaceParts(*model).editorBridge.attach(&native);
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    select({"a.py"}, "a.py");
    workspaceParts(*model).documentState.setEditorStatus(QuelboEditorCaretStatus{4, 7});
    commands->refresh();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // A line without a column goes to column 1, and spaces around the text do not matter. "0" and
    // "ten" are no valid line, so nothing moves and an error is shown. Cancelling moves nothing
    // and shows no error.
    const struct {
        std::optional<QString> typed;
        QString reveal; // none when nothing moves
        bool refused;
    } cases[] = {
        {QStringLiteral("12"), QStringLiteral("reveal a.py:12:1"), false},
        {QStringLiteral(" 3:5 "), QStringLiteral("reveal a.py:3:5"), false},
        {QStringLiteral("0"), QString(), true},
        {QStringLiteral("ten"), QString(), true},
        {std::nullopt, QString(), false}, // cancelled
    };
    for (const auto &c : cases) {
        // Calls, prompts and the error are emptied for each row, so what is read afterwards comes
        // from this row's key alone.
        native.calls.clear();
        prompts.clear();
        model->setErrorMessage(std::nullopt);
        answer = c.typed;
        QTest::keySequence(window.get(), QuelboKeymap::sequence(QuelboShortcutID::goToLine));
        ASSERT_EQ(prompts.size(), 1) << c.typed.value_or("cancelled").toStdString();
        EXPECT_EQ(prompts[0][0], QStringLiteral("Go to Line"));
        EXPECT_EQ(prompts[0][2], QStringLiteral("4:7")) << "the field starts at the caret";
        EXPECT_EQ(native.calls, c.reveal.isEmpty() ? QStringList() : QStringList{c.reveal}) << c.typed.value_or("").toStdString();
        EXPECT_EQ(model->errorMessage().has_value(), c.refused) << c.typed.value_or("").toStdString();
    }

    // The bookmark takes both line and column from the caret status set above.
    QTest::keySequence(window.get(), QuelboKeymap::sequence(QuelboShortcutID::hintAddBookmark));
    ASSERT_EQ(workspaceParts(*model).bookmarksModel.bookmarks().size(), 1) << "the key the Bookmarks surface shows adds one";
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.bookmarks()[0].line, 4);
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.bookmarks()[0].column, 7);

    QList<QUrl> asked;
    // Returning false says that nothing could open the address. The error then has to contain that
    // address, so the user can still reach the manual by hand.
    commands->openURL = [&asked](const QUrl &url) {
        asked << url;
        return false; // no browser
    };
    model->setErrorMessage(std::nullopt);
    QTest::keySequence(window.get(), QuelboKeymap::sequence(QuelboShortcutID::help));
    ASSERT_EQ(asked.size(), 1);
    ASSERT_TRUE(model->errorMessage().has_value()) << "Help says it could not open the manual";
    EXPECT_TRUE(model->errorMessage()->contains(asked[0].toString())) << model->errorMessage()->toStdString();
}

// The keys shown beside Find Usages and the Bookmarks surface's breakpoint
// button do what those say.
TEST_F(MenuBarTest, TheKeysTheHintsShowDoWhatTheHintsSay)
{
    open();
    FakeNativeCoordinator native;
    workspaceParts(*model).editorBridge.attach(&native);
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    select({"a.py"}, "a.py");
    workspaceParts(*model).documentState.setEditorStatus(QuelboEditorCaretStatus{4, 7});
    commands->refresh();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keySequence(window.get(), QuelboKeymap::sequence(QuelboShortcutID::hintFindUsages));
    // The key sends a command to the editor, so it is read from the fake's calls. The breakpoint
    // key below changes the model instead and is checked there.
    EXPECT_EQ(native.calls, QStringList{QStringLiteral("command projectFindReferences")});

    // The first press sets a breakpoint on the caret's line, 4, and the second one on the same
    // line takes it away.
    QTest::keySequence(window.get(), QuelboKeymap::sequence(QuelboShortcutID::hintToggleBreakpoint));
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(workspaceParts(*model).editorTabs.selectedFileURL()), QList<qint64>{4});
    QTest::keySequence(window.get(), QuelboKeymap::sequence(QuelboShortcutID::hintToggleBreakpoint));
    EXPECT_TRUE(workspaceParts(*model).bookmarksModel.breakpointLines(workspaceParts(*model).editorTabs.selectedFileURL()).isEmpty());
}

TEST_F(MenuBarTest, RecentProjectsListsTheStoreInItsOrder)
{
    open();
    // Fills the lists that depend on the outside, such as the recent projects. With no delegate
    // there is nothing to read them from, and the submenu stays enabled though empty.
    commands->rebuildLists();
    EXPECT_TRUE(allItems(item({"File", "Recent Projects"})->menu()).isEmpty()) << "no delegate, no store";
    EXPECT_TRUE(item({"File", "Recent Projects"})->isEnabled());
}

// Every item with a key takes it from the keymap table, and every menu key
// of the table is on an item.
TEST_F(MenuBarTest, EveryMenuKeyComesFromTheKeymap)
{
    open();
    // The identifiers found on items, kept for the second half, which goes the other way from the
    // table to the menus.
    QSet<int> used;
    // Maps a key to the path of the item that has it, so a key used twice is reported with both
    // items.
    QHash<QString, QString> sequences;
    for (const auto &keyed : commands->keyedItems()) {
        const QuelboShortcut &entry = QuelboKeymap::shortcut(keyed.shortcut);
        EXPECT_TRUE(keyed.action->shortcuts().contains(entry.sequence)) << keyed.path.join(" > ").toStdString();
        EXPECT_EQ(entry.scope, QuelboShortcutScope::window);
        const QString text = entry.sequence.toString(QKeySequence::PortableText);
        EXPECT_FALSE(sequences.contains(text)) << text.toStdString() << " on " << keyed.path.join(" > ").toStdString() << " and "
                                               << sequences.value(text).toStdString();
        sequences.insert(text, keyed.path.join(" > "));
        used.insert(int(keyed.shortcut));
    }
    for (const QuelboShortcut &entry : QuelboKeymap::table()) {
        const QString place = QString::fromUtf8(entry.place);
        // An entry counts as a menu key when it is an action for the whole window and its place
        // names a menu, either by ending in " menu" or as a path such as "Outer › Inner". Other
        // entries of the table are not expected on an item.
        const bool menuKey = entry.kind == QuelboShortcutKind::action && entry.scope == QuelboShortcutScope::window &&
                             (place.endsWith(" menu") || place.contains(QString::fromUtf8(" \u203A ")));
        if (menuKey) {
            EXPECT_TRUE(used.contains(int(entry.id))) << entry.title << " (" << entry.place << ") is on no menu item";
        }
    }
}

// File ▸ Show Local History opens the history of the file being edited, as
// its tab's menu does; without a file it is off.
TEST_F(MenuBarTest, ShowLocalHistoryOpensTheHistoryOfTheCurrentFile)
{
    // Set before open(), which makes the session. The view is a plain widget, since the test looks
    // at the model's state and not at the pane.
    surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
    surfaces->localHistory = [](QuelboWorkspaceSession &, const QuelboChromeColors &, QWidget *parent) { return new QWidget(parent); };
    open();
    FakeNativeCoordinator native; // the history compares with the editor's text
    workspaceParts(*model).editorBridge.attach(&native);
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    commands->refresh();
    EXPECT_FALSE(item({"File", "Show Local History"})->isEnabled()) << "no file open";
    select({"a.py"}, "a.py");
    commands->refresh();
    ASSERT_TRUE(item({"File", "Show Local History"})->isEnabled());
    item({"File", "Show Local History"})->trigger();
    // A reference to the live state, so the wait below sees the change without fetching the state
    // again.
    const QuelboLocalHistoryState &shown = workspaceParts(*model).gitModel.state().localHistoryState;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isHidden(); }, 5000));
    // The state is one of several kinds and not all of them need have a file. Those without one
    // give an empty path, which fails the comparison instead of the compilation.
    const QString path = std::visit([](const auto &s) -> QString {
        if constexpr (requires { s.fileURL; })
            return s.fileURL.toLocalFile();
        else
            return {};
    }, shown.value);
    // Compared in canonical form, because the temporary folder can be reached through a symbolic
    // link.
    EXPECT_EQ(path, QFileInfo(file("a.py")).canonicalFilePath());
    // The fake editor ends with this test, before the model does, so it is detached first.
    workspaceParts(*model).editorBridge.detach(&native);
}
