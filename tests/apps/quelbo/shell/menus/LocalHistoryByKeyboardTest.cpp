// Local History opened in the real window, from File ▸ Show Local History
// and from the tab's menu, on a display of its own: the list of versions
// takes the keyboard when the pane is shown, Tab and Shift+Tab go round
// the list, the comparison and Restore, and Escape gives the keyboard back
// to the editor.
#include "tests/apps/quelbo/shell/menus/WholeWindowTest.h"
#include "tests/apps/quelbo/shell/menus/MenuItemAtPath.h"
#include "PrivateDisplay.h"

#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/shell/menus/QuelboApplicationCommands.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "apps/quelbo/vcs/views/QuelboGitWorkingTreeDiffView.h"
#include "apps/quelbo/vcs/views/QuelboLocalHistoryView.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboEditorTabBar.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// The test that starts the child run and the test that runs in it both use this name, so the two
// agree on how a child is recognised.
const char *const onDisplayVariable = "QUELBO_LOCAL_HISTORY_KEYS_CHILD";

// The engine is the test's parameter and is handed to the window through GetParam().
class LocalHistoryByKeyboard : public WholeWindowTest, public ::testing::WithParamInterface<QuelboEditorEngine> {};

} // namespace

// Goes through the pane once for each way of opening it. A round starts with the keyboard in the
// editor and ends with the history hidden and the keyboard back there, so the second round begins
// from the same state as the first.
TEST_P(LocalHistoryByKeyboard, TheListTakesTheKeyboardAndTabGoesRoundThePane)
{
    if (!runsOnPrivateDisplay(onDisplayVariable))
        GTEST_SKIP() << "runs on a display of its own, started by LocalHistoryKeysOnARealDisplay";
    // Clears the saved tabs before the session is made, so it does not start from tabs stored for
    // this project.
    QuelboWorkspaceWindowStateStore(QUrl::fromLocalFile(projectPath), defaults).setString(std::nullopt, QuelboWorkspaceWindowStateStore::Key::openTabs);
    model = makeSession();
    // Two saved versions of the file, as two saves leave them.
    const QUrl a = url(QStringLiteral("a.py"));
    // Each record is waited for before the next begins, so "x = 1" is stored before "x = 2" and
    // both are there before the window opens.
    for (const QString &text : {QStringLiteral("x = 1\n"), QStringLiteral("x = 2\n")}) {
        auto recorded = workspaceParts(*model).localHistoryStore.record(text, a, QUrl::fromLocalFile(projectPath));
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.isFinished(); }, 10000));
    }
    window = std::make_unique<TypingWindow>(model, GetParam(), a, 0);
    ASSERT_TRUE(window->ready());
    QuelboApplicationCommands *commands = QuelboApplicationCommands::install(&window->view(), model.session.get(), nullptr);
    commands->menuBar()->show();
    window->view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->view()));

    const struct Opening {
        const char *name;
        // An ASSERT inside one of these functions leaves that function, not the test. The wait for
        // the view after open() is what then stops the test.
        std::function<void()> open;
    } openings[] = {
        {"File > Show Local History",
         [&] {
             // Brings the item's state up to date with the open file before it is read.
             commands->refresh();
             QAction *item = menuItemAtPath(commands->menuBar(), {QStringLiteral("File"), QStringLiteral("Show Local History")});
             ASSERT_TRUE(item && item->isEnabled());
             item->trigger();
         }},
        {"the tab's menu, by the Menu key",
         [&] {
             QWidget *tab = window->view().findChild<QuelboEditorTabBar *>()->tabWidget(0);
             ASSERT_TRUE(tab);
             // The menu runs its own loop: its item is chosen from the keyboard inside it.
             QTimer::singleShot(200, tab, [] {
                 if (QWidget *popup = QApplication::activePopupWidget()) {
                     QTest::keyClick(popup, Qt::Key_Down);
                     QTest::keyClick(popup, Qt::Key_Return);
                 }
             });
             QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4), tab->mapToGlobal(QPoint(4, 4)));
             // sendEvent delivers the event before it returns, and the menu's loop runs inside it.
             // The timer therefore has to be started beforehand.
             QCoreApplication::sendEvent(tab, &menuKey);
         }},
    };
    for (const Opening &opening : openings) {
        SCOPED_TRACE(opening.name);
        window->keyTarget()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == window->keyTarget(); }, 5000));
        opening.open();
        QuelboLocalHistoryView *view = nullptr;
        // The view is looked up again at each try, since it may not exist until the pane opens.
        // The null checks come before the calls on it and on its comparison.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            view = window->view().findChild<QuelboLocalHistoryView *>();
            return view && view->isVisible() && view->snapshotList() && view->comparison() && view->comparison()->isVisible();
        }, 10000)) << "no history with its comparison";
        QWidget *list = view->snapshotList();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }, 5000))
            << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        // A moment later it is still there: nothing takes it back for the editor.
        QTest::qWait(300);
        ASSERT_EQ(QApplication::focusWidget(), list);

        QWidget *panes = view->comparison()->panes();
        auto *restore = view->findChild<QPushButton *>(QStringLiteral("restoreSnapshot"));
        ASSERT_TRUE(panes && restore);
        // Starts on the list and ends on it: comparison, Restore, list. The last step shows that
        // Tab goes round, and it leaves the keyboard where the reverse walk below begins.
        for (QWidget *expected : {panes, static_cast<QWidget *>(restore), list}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), expected) << "Tab to " << expected->objectName().toStdString();
        }
        for (QWidget *expected : {static_cast<QWidget *>(restore), panes, list}) {
            // Qt reports Shift+Tab as the key Backtab with Shift held, so that is what is sent.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), expected) << "Shift+Tab to " << expected->objectName().toStdString();
        }

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The model hides the history first; the return of the focus is waited for separately, so
        // a failure tells which of the two did not happen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).gitModel.state().localHistoryState.isHidden(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == window->keyTarget(); }, 5000))
            << "the editor does not have the keyboard back";
    }
}

// Starts one child run per editor, each limited by a test filter to the keyboard test with that
// engine. In a child this test skips itself, or children would start further children.
TEST(LocalHistoryKeysOnARealDisplay, TheListTakesTheKeyboardInBothEditors)
{
    if (runsOnPrivateDisplay(onDisplayVariable))
        GTEST_SKIP();
    for (const char *editor : {"WebEditor", "NativeEditor"})
        runOnPrivateDisplay(onDisplayVariable, QStringLiteral("BothEditors/LocalHistoryByKeyboard.*/") + QLatin1String(editor), 1);
}

// The filter above is built from this prefix and from the names editorEngineName gives, so
// "BothEditors", "WebEditor" and "NativeEditor" have to stay in step with it.
INSTANTIATE_TEST_SUITE_P(BothEditors, LocalHistoryByKeyboard, ::testing::Values(QuelboEditorEngine::ace, QuelboEditorEngine::native),
                         editorEngineName);
