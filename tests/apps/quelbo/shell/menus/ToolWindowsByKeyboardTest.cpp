// A tool window chosen from View ▸ Tool Windows while the keyboard is in
// the code editor takes the keyboard, in the real window on a display of
// its own: a keyboard user has no other way out of the editor, where Tab
// indents.
#include "tests/apps/quelbo/shell/menus/WholeWindowTest.h"
#include "tests/apps/quelbo/shell/menus/MenuItemAtPath.h"
#include "PrivateDisplay.h"

#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/shell/menus/QuelboApplicationCommands.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboLeftColumn.h"
#include "apps/quelbo/workspace/window/QuelboResultsDock.h"
#include "apps/quelbo/workspace/window/QuelboRightColumn.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Both tests below use this one name: the second hands it to the run it starts, and the first
// checks it to see whether it is that run. It has to stay the same in both, or the run on its own
// display would skip the test it was started for.
const char *const onDisplayVariable = "QUELBO_TOOL_WINDOW_KEYS_CHILD";

class ToolWindowsByKeyboard : public WholeWindowTest {};

} // namespace

TEST_F(ToolWindowsByKeyboard, AToolWindowChosenFromTheMenuTakesTheKeyboard)
{
    if (!runsOnPrivateDisplay(onDisplayVariable))
        GTEST_SKIP() << "runs on a display of its own, started by ToolWindowKeysOnARealDisplay";
    // Written before makeSession(), so the session starts without a stored list of open tabs and
    // a.py is the file the window begins with.
    QuelboWorkspaceWindowStateStore(QUrl::fromLocalFile(projectPath), defaults).setString(std::nullopt, QuelboWorkspaceWindowStateStore::Key::openTabs);
    model = makeSession();
    workspaceParts(*model).helperStatus.reportStatus(true, QStringLiteral("1.0.0"));
    window = std::make_unique<TypingWindow>(model, QuelboEditorEngine::native, url(QStringLiteral("a.py")), 0);
    ASSERT_TRUE(window->ready());
    QuelboApplicationCommands *commands = QuelboApplicationCommands::install(&window->view(), model.session.get(), nullptr);
    commands->menuBar()->show();
    window->view().activateWindow();
    // QApplication::focusWidget() is null while the application has no active window, so the focus
    // waits below depend on this one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->view()));

    QuelboWorkspaceView &view = window->view();
    // Gives back a search, not a widget, because the column may be shown or switch tools only
    // after the menu item is triggered. The title is captured by value since the argument is gone
    // by the time the search runs.
    const auto leftPanel = [&view](const QString &title) {
        return [&view, title]() -> QWidget * {
            for (auto *column : view.findChildren<QuelboLeftColumn *>())
                if (column->isVisible() && column->displayedTool()
                    && QuelboToolWindowIDs::title(*column->displayedTool()) == title)
                    return column;
            return nullptr;
        };
    };
    const auto dock = [&view]() -> QWidget * { return view.findChild<QuelboResultsDock *>(); };
    const auto right = [&view]() -> QWidget * { return view.rightColumn(); };
    // Each path starts below View > Tool Windows. For the dock and the right column the region
    // alone is compared, not the tool shown in it.
    const struct {
        QStringList item;
        std::function<QWidget *()> region;
    } cases[] = {
        {{"Project Systems", "Commit"}, leftPanel(QStringLiteral("Commit"))},
        {{"Project Systems", "Learn"}, leftPanel(QStringLiteral("Learn"))},
        {{"Project Systems", "Packages"}, dock},
        {{"Execute", "Tests"}, dock},
        {{"Project Systems", "Git Log"}, dock},
        {{"Project Systems", "AI Assistant"}, right},
        {{"Project Systems", "Services"}, right},
    };
    for (const auto &c : cases) {
        const std::string name = c.item.join(QStringLiteral(" > ")).toStdString();
        // The case before left the keyboard in a tool window. Without this step Tests could pass
        // merely because Packages had already put the focus in the same dock.
        window->keyTarget()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == window->keyTarget(); }, 5000)) << name;
        QAction *item = menuItemAtPath(commands->menuBar(), QStringList{QStringLiteral("View"), QStringLiteral("Tool Windows")} + c.item);
        ASSERT_TRUE(item) << name;
        item->trigger();
        QWidget *region = nullptr;
        // The focus may move after trigger() has returned, so region and focus widget are both
        // looked up again at each poll until one holds the other.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            region = c.region();
            QWidget *focused = QApplication::focusWidget();
            return region && focused && focused->isVisible() && region->isAncestorOf(focused);
        }, 5000)) << name << ": the keyboard is on "
                  << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

TEST(ToolWindowKeysOnARealDisplay, AToolWindowChosenFromTheMenuTakesTheKeyboard)
{
    if (runsOnPrivateDisplay(onDisplayVariable))
        GTEST_SKIP();
    // The filter names the other suite, so the started run doesn't reach this test.
    runOnPrivateDisplay(onDisplayVariable, QStringLiteral("ToolWindowsByKeyboard.*"), 1);
}
