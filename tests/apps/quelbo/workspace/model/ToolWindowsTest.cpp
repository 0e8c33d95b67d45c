/*
 * Checks that showing a tool window or results surface brings it back from wherever it was:
 * detached in a window of its own or hidden from the toolbar. The tests act through layoutModel
 * and read the outcome from the model's layout, its stored state and two shared stores, for hidden
 * panels and for detached windows. Those stores outlive a model, so the fixture clears the hidden
 * panels around each test. The moc include at the end is needed because a class with Q_OBJECT is
 * defined in a source file.
 */
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/model/QuelboDetachedPanelManager.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Key = QuelboWorkspaceWindowStateStore::Key;
using P = QuelboWorkspacePanelID;
using T = QuelboToolWindowID;
using S = QuelboResultsSurface;

// The window a detached panel lives in, as the manager closes it.
class DetachedWindow : public QObject {
    Q_OBJECT
public:
    bool closed = false;
public Q_SLOTS:
    // A slot, because QObject has no close() and the manager cannot know this class; it can reach
    // the method only by name.
    void close() { closed = true; }
};

class ToolWindowsTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        QuelboWorkspacePanelVisibilityStore::shared().setHiddenPanels({});
    }
    // Cleared here too, so that a panel hidden by one test is not missing in the next.
    void TearDown() override
    {
        QuelboWorkspacePanelVisibilityStore::shared().setHiddenPanels({});
        WorkspaceModelTest::TearDown();
    }
    bool hidden(P panel) const { return QuelboWorkspacePanelVisibilityStore::shared().isHidden(panel); }
};

} // namespace

TEST_F(ToolWindowsTest, ADetachedOrHiddenToolComesBackDockedAndTheLayoutIsKept)
{
    auto model = makeModel();
    DetachedWindow commitWindow;
    workspaceParts(*model).layoutModel.detachPanel(P::commit);
    // Detaching above goes through the layout only, so the window is entered by hand. The key
    // pairs model and panel, which keeps the same panel of another window apart.
    QuelboDetachedPanelManager::shared().entries.insert({model->id(), P::commit}, {&commitWindow, model.get()});
    workspaceParts(*model).layoutModel.removePanelFromToolbar(P::structure);
    ASSERT_TRUE(hidden(P::structure));

    // The status may still be read from the opening of the window. Once that is over, a refresh
    // seen below can only come from showing the commit tool.
    QTRY_VERIFY(!model->git().gitStatusRefreshing);
    workspaceParts(*model).layoutModel.showToolWindow(T::commit);
    EXPECT_TRUE(commitWindow.closed);
    EXPECT_FALSE(model->layout().detachedPanels.contains(P::commit));
    // An entry left behind would point to commitWindow after the test has destroyed it.
    EXPECT_FALSE(QuelboDetachedPanelManager::shared().entries.contains({model->id(), P::commit}));
    EXPECT_EQ(model->layout().leftTopTool, T::commit);
    EXPECT_EQ(model->layout().focusedLeftSlot, QuelboLeftSlot::top);
    EXPECT_TRUE(model->git().gitStatusRefreshing) << "the commit tool always reads the status again";

    // Hidden from the toolbar is undone for every window.
    workspaceParts(*model).layoutModel.showToolWindow(T::structure);
    EXPECT_FALSE(hidden(P::structure));
    EXPECT_EQ(model->layout().leftBottomTool, T::structure);
    EXPECT_EQ(model->layout().focusedLeftSlot, QuelboLeftSlot::bottom);
    EXPECT_TRUE(model->layout().sidebarVisible);

    // A window opened later on the project shows the same layout.
    QTRY_VERIFY(!model->git().gitStatusRefreshing);
    // The first window is gone before the second opens, so the layout can only come from what was
    // stored.
    model.reset();
    auto reopened = makeModel();
    EXPECT_EQ(reopened->layout().leftTopTool, T::commit);
    EXPECT_EQ(reopened->layout().leftBottomTool, T::structure);
    EXPECT_TRUE(reopened->layout().sidebarVisible);
}

TEST_F(ToolWindowsTest, ResultsSurfacesComeBackInTheDockOrTheRightColumn)
{
    auto model = makeModel();
    workspaceParts(*model).layoutModel.removePanelFromToolbar(P::execution);
    workspaceParts(*model).layoutModel.showResultsSurface(S::debug);
    EXPECT_FALSE(hidden(P::execution)) << "debug lives in the execution panel";
    EXPECT_EQ(model->layout().resultsSurface, S::debug);
    // The choice is stored as soon as the surface is shown, not when the window closes.
    EXPECT_EQ(workspaceParts(*model).workspaceState.string(Key::resultsSurface), QStringLiteral("debug"));
    EXPECT_FALSE(workspaceParts(*model).workspaceState.boolValue(Key::resultsCollapsed, true));

    // Services open the right column and leave the dock as it was.
    workspaceParts(*model).layoutModel.showResultsSurface(S::services);
    EXPECT_EQ(model->layout().rightColumnSurface, QuelboRightColumnSurface::services);
    EXPECT_TRUE(model->layout().aiVisible);
    // Still debug from before: services have a field of their own in the layout and do not take
    // the dock's.
    EXPECT_EQ(model->layout().resultsSurface, S::debug);

    // Without the Helper the console shows without a session.
    terminals.calls.clear();
    workspaceParts(*model).layoutModel.showResultsSurface(S::console);
    EXPECT_EQ(model->layout().resultsSurface, S::console);
    EXPECT_TRUE(terminals.calls.isEmpty());

    // A tool window that is a results surface goes through the same way.
    workspaceParts(*model).layoutModel.detachPanel(P::tests);
    // Problems is shown while tests is detached; tests returns to the dock only when it is asked
    // for itself.
    workspaceParts(*model).layoutModel.showToolWindow(T::problems);
    EXPECT_EQ(model->layout().resultsSurface, S::problems);
    workspaceParts(*model).layoutModel.showResultsSurface(S::tests);
    EXPECT_FALSE(model->layout().detachedPanels.contains(P::tests));
    EXPECT_EQ(model->layout().resultsSurface, S::tests);
}

TEST_F(ToolWindowsTest, TheConsoleStartsItsSessionWhenTheHelperRuns)
{
    // Routed before the model is made, since the model asks for the status while it starts.
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok": true, "authenticated": true, "version": "0.5.1"})"});
    auto model = makeModel();
    ASSERT_TRUE(model->helper().helperAvailable);
    // Drops whatever was called while the window opened, so the list holds only what showing the
    // console causes.
    terminals.calls.clear();
    workspaceParts(*model).layoutModel.showResultsSurface(S::console);
    EXPECT_EQ(terminals.calls, QStringList{QStringLiteral("start console")});
}

#include "ToolWindowsTest.moc"
