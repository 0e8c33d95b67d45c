#include "ShellFixture.h"
#include "tests/support/OfflineHelperClient.h"

#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/ProjectWindowManager.h"
#include "apps/quelbo/shell/QuelboProjectLauncherModel.h"
#include "apps/quelbo/shell/QuelboProjectLauncherWindow.h"
#include "apps/quelbo/shell/QuelboWindowRouter.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/shell/menus/QuelboApplicationCommands.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "tests/apps/quelbo/workspace/model/TerminalsTestDriver.h"
#include "apps/quelbo/workspace/window/QuelboDetachedPanelView.h"
#include "apps/quelbo/workspace/window/QuelboEvaluateExpressionDialog.h"
#include "apps/quelbo/workspace/window/QuelboLeftColumn.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "apps/quelbo/workspace/window/QuelboPanelOptionsMenu.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QMenuBar>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// The real windows over the process-wide router, as the application has them.
class WindowManagerTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        router().launcherWindow = nullptr;
        router().shouldHideLauncherWhenAvailable = false;
    }
    void TearDown() override
    {
        manager.reset();
        delegate.reset();
        router() = QuelboWindowRouter();
        ShellTest::TearDown();
    }
    static QuelboWindowRouter &router() { return QuelboWindowRouter::shared(); }
    void start()
    {
        QuelboApplicationServices services;
        services.helperClient = &offlineHelperClient();
        services.recentProjects = recent.get();
        services.activateProject = [](const QString &) -> std::expected<void, QString> { return {}; };
        delegate = std::make_unique<QuelboApplicationController>(services);
        manager = std::make_unique<ProjectWindowManager>(*delegate);
        manager->install(true);
    }
    // A project with one file in its window.
    QuelboProjectWindow *openProject()
    {
        const QString folder = makeFolder("app");
        writeFile(folder + "/main.py", "print('hi')\n");
        start();
        delegate->openProject(folder);
        return manager->projectWindow(folder);
    }
    // The left column's panel opened in a window of its own, as its options menu does.
    static QuelboDetachedPanelView *detachPanel(QuelboProjectWindow &window)
    {
        auto *panel = window.findChild<QuelboLeftColumn *>();
        if (!panel || !panel->options() || !panel->displayedTool()
            || !panel->options()->trigger(QStringLiteral("Open in Window")))
            return nullptr;
        const auto detached = QuelboWorkspacePanelIDs::fromLeftToolWindow(*panel->displayedTool());
        return detached ? QuelboDetachedPanelView::find(*detached, window.model()) : nullptr;
    }
    void quit()
    {
        delegate->terminationCleanup();
        manager.reset();
        delegate.reset();
    }

    std::unique_ptr<QuelboApplicationController> delegate;
    std::unique_ptr<ProjectWindowManager> manager;
};

// Each item of a window's menu bar as "Menu › Item", with its state.
QStringList menuItems(QWidget *window)
{
    QStringList found;
    const std::function<void(QMenu *, const QString &)> walk = [&](QMenu *menu, const QString &prefix) {
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString title = prefix + action->text();
            found << title + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
            if (action->menu())
                walk(action->menu(), title + QStringLiteral(" \u203A "));
        }
    };
    for (QMenuBar *bar : window->findChildren<QMenuBar *>(Qt::FindDirectChildrenOnly))
        for (QAction *top : bar->actions())
            walk(top->menu(), QString(top->text()).remove(QLatin1Char('&')) + QStringLiteral(" \u203A "));
    return found;
}

} // namespace

TEST_F(WindowManagerTest, AFreshStartShowsTheLauncher)
{
    start();
    ASSERT_TRUE(manager->launcher());
    QTRY_VERIFY(manager->launcher()->isVisible());
    EXPECT_TRUE(manager->projectWindows().isEmpty());
}

// A start that opens a project builds no launcher it would only hide; the
// launcher is made when it is first shown.
TEST_F(WindowManagerTest, OpeningAProjectAtStartMakesNoLauncherWindow)
{
    const QString folder = makeFolder("app");
    QuelboApplicationServices services;
    services.helperClient = &offlineHelperClient();
    services.recentProjects = recent.get();
    services.activateProject = [](const QString &) -> std::expected<void, QString> { return {}; };
    delegate = std::make_unique<QuelboApplicationController>(services);
    manager = std::make_unique<ProjectWindowManager>(*delegate);
    manager->install(true, true);
    delegate->openProject(folder);
    ASSERT_EQ(manager->projectWindows().size(), 1);
    auto launchers = [] {
        int count = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            count += qobject_cast<QuelboProjectLauncherWindow *>(window) != nullptr;
        return count;
    };
    EXPECT_EQ(launchers(), 0);

    // Closing the last project window brings it, made then.
    manager->projectWindow(folder)->close();
    QTRY_VERIFY(manager->projectWindows().isEmpty());
    QTRY_COMPARE(launchers(), 1);
    EXPECT_TRUE(manager->launcher()->isVisible());
}

TEST_F(WindowManagerTest, TheSameFolderOpenedTwiceIsOneWindow)
{
    const QString folder = makeFolder("app");
    start();
    delegate->openProject(folder);
    delegate->openProject(folder + "/./");
    ASSERT_EQ(manager->projectWindows().size(), 1);
    EXPECT_EQ(manager->projectWindows().first()->windowTitle(), "app");
    EXPECT_FALSE(manager->launcher()->isVisible());
}

TEST_F(WindowManagerTest, QuitWithTwoProjectsOpenAndRelaunchReopensBothWithoutTheLauncher)
{
    const QString a = makeFolder("A"), b = makeFolder("B");
    start();
    delegate->openProject(a);
    delegate->openProject(b);
    ASSERT_EQ(manager->projectWindows().size(), 2);
    quit();

    start();
    ASSERT_EQ(manager->projectWindows().size(), 2);
    EXPECT_TRUE(manager->projectWindow(a));
    EXPECT_TRUE(manager->projectWindow(b));
    QTest::qWait(50);
    EXPECT_FALSE(manager->launcher()->isVisible());
}

// Each project window comes back with the size and place it was left at,
// its own, not the other project's.
TEST_F(WindowManagerTest, EachProjectWindowReopensWithTheFrameItWasLeftWith)
{
    const QString a = makeFolder("A"), b = makeFolder("B");
    start();
    delegate->openProject(a);
    delegate->openProject(b);
    QuelboProjectWindow *first = manager->projectWindow(a);
    QuelboProjectWindow *second = manager->projectWindow(b);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    // Both inside the offscreen screen: a frame past it would be fitted.
    const QRect placedA(40, 30, 700, 620), placedB(150, 60, 640, 600);
    first->setGeometry(placedA);
    second->setGeometry(placedB);
    QTRY_COMPARE(first->geometry(), placedA);
    QTRY_COMPARE(second->geometry(), placedB);
    quit(); // right after the last resize: nothing of it may be lost

    start();
    ASSERT_TRUE(manager->projectWindow(a) && manager->projectWindow(b));
    QTRY_COMPARE(manager->projectWindow(a)->geometry(), placedA);
    QTRY_COMPARE(manager->projectWindow(b)->geometry(), placedB);
}

TEST_F(WindowManagerTest, ADeletedFolderShowsTheLauncherInstead)
{
    const QString gone = makeFolder("gone");
    start();
    delegate->openProject(gone);
    quit();
    QDir(gone).removeRecursively();

    start();
    EXPECT_TRUE(manager->projectWindows().isEmpty());
    QTRY_VERIFY(manager->launcher()->isVisible());
}

TEST_F(WindowManagerTest, ClosingTheLastProjectWindowForgetsItAndBringsBackTheLauncher)
{
    const QString folder = makeFolder("app");
    start();
    delegate->openProject(folder);
    QuelboProjectWindow *window = manager->projectWindow(folder);
    ASSERT_TRUE(window);
    window->close();
    QTRY_VERIFY(manager->projectWindows().isEmpty());
    EXPECT_TRUE(delegate->openProjectBookmarkIDs().isEmpty());
    QTRY_VERIFY(manager->launcher()->isVisible());
}

TEST_F(WindowManagerTest, APanelOpenedInAWindowOfItsOwnHasTheProjectsMenuBar)
{
    QuelboProjectWindow *window = openProject();
    ASSERT_TRUE(window);
    QuelboDetachedPanelView *detached = detachPanel(*window);
    ASSERT_TRUE(detached);
    ASSERT_TRUE(detached->findChild<QMenuBar *>());
    const QStringList items = menuItems(detached);
    EXPECT_TRUE(items.contains(QStringLiteral("File \u203A Save")) || items.contains(QStringLiteral("File \u203A Save (off)")));
    // The same items in the same states as the project window's: they act on the same project.
    EXPECT_EQ(items, menuItems(window));
    EXPECT_TRUE(items.contains(QStringLiteral("File \u203A New Folder\u2026")))
        << "project items are on, unlike the launcher's";
    detached->close();
}

TEST_F(WindowManagerTest, EvaluateExpressionFromADetachedPanelOpensTheProjectWindowsDialog)
{
    QuelboProjectWindow *window = openProject();
    ASSERT_TRUE(window);
    QuelboDetachedPanelView *detached = detachPanel(*window);
    ASSERT_TRUE(detached);
    // pdb stopped at a line of the debug shell: the program is paused.
    QuelboWorkspaceModel &model = window->model();
    workspaceParts(model).terminalsModel.driverState(QuelboResultsSurface::debug, QuelboTerminalsTestDriver::key())->isRunning = true;
    workspaceParts(model).runModel.setDebugLocation(QuelboDebugLocation{QUrl::fromLocalFile(model.projectURL().toLocalFile() + "/main.py"), 1});
    auto *commands = detached->findChild<QuelboApplicationCommands *>();
    ASSERT_TRUE(commands);
    QAction *evaluate = commands->item({"Run", "Debugging Actions", "Evaluate Expression\u2026"});
    ASSERT_TRUE(evaluate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate->isEnabled(); }));
    evaluate->trigger();
    auto *view = window->findChild<QuelboWorkspaceView *>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->evaluateExpressionDialog() && view->evaluateExpressionDialog()->isVisible(); }));
    view->evaluateExpressionDialog()->close();
    detached->close();
}

// Typing the name of a folder that exists in the New Python Project panel
// offers that folder for the project, rather than opening it in the panel
// and creating a folder of the same name inside.
TEST_F(WindowManagerTest, NewProjectNamedAfterAnExistingFolderUsesThatFolderAfterAsking)
{
    start();
    const QString parent = makeFolder("projects");
    const QString existing = makeFolder("projects/Existing App");
    int accepts = 0, ticks = 0;
    QString question;
    QTimer driver;
    driver.callOnTimeout([&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            question = box->text();
            for (QAbstractButton *button : box->buttons())
                if (button->text() == "Use Folder")
                    button->click();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (++ticks > 100)
                dialog->reject(); // never hang in the panel's loop
            else if (field && accepts == 0) {
                ++accepts;
                field->setText(QStringLiteral("Existing App"));
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        }
    });
    driver.start(30);
    const QString chosen = manager->launcher()->model().newProjectPanel(parent);
    driver.stop();
    EXPECT_EQ(question, QStringLiteral("\u201cExisting App\u201d already exists. Create the project in it?"));
    EXPECT_EQ(chosen, existing);
}
