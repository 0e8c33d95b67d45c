#include "ShellFixture.h"

#include "apps/quelbo/shell/AppDelegate.h"
#include "apps/quelbo/shell/ProjectWindowManager.h"
#include "apps/quelbo/shell/QuelboProjectLauncherScene.h"
#include "apps/quelbo/shell/QuelboSceneRouter.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"

#include <QTest>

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
        router() = QuelboSceneRouter();
        ShellTest::TearDown();
    }
    static QuelboSceneRouter &router() { return QuelboSceneRouter::shared(); }
    void start()
    {
        AppDelegateServices services;
        services.recentProjects = recent.get();
        services.activateProject = [](const QString &) -> std::expected<void, QString> { return {}; };
        delegate = std::make_unique<AppDelegate>(services);
        manager = std::make_unique<ProjectWindowManager>(*delegate);
        manager->install(true);
    }
    void quit()
    {
        delegate->terminationCleanup();
        manager.reset();
        delegate.reset();
    }

    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<ProjectWindowManager> manager;
};

} // namespace

TEST_F(WindowManagerTest, AFreshStartShowsTheLauncher)
{
    start();
    ASSERT_TRUE(manager->launcher());
    QTRY_VERIFY(manager->launcher()->isVisible());
    EXPECT_TRUE(manager->projectWindows().isEmpty());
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
