/*
 * Exercises the workspace model's layout, editor tabs and document state through workspaceParts,
 * then compares model->layout() with what was written to the workspace state store. Both sides
 * matter, because a later model is built from the stored values. The panel visibility store and
 * the detached panel manager are reached through shared(), so their content isn't tied to one
 * model and a test has to set up the part it relies on.
 */
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/model/QuelboDetachedPanelManager.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using Key = QuelboWorkspaceWindowStateStore::Key;
using P = QuelboWorkspacePanelID;
using T = QuelboToolWindowID;

// A detached panel's window as the manager holds it.
class FakePanelWindow : public QObject {
    Q_OBJECT
public:
    // Q_OBJECT in a source file needs the moc include at the end of the file; without it the
    // class's meta-object code would be missing.
    bool closed = false;
public Q_SLOTS:
    // As a slot, it can be invoked by name through a plain QObject pointer.
    void close() { closed = true; }
};

TEST_F(WorkspaceModelTest, ClosingPanelsHidesOnlyWhatIsShown)
{
    auto model = makeModel();
    workspaceParts(*model).layoutModel.selectToolWindow(T::search);
    // The left top slot shows search, so closing the project panel has nothing to hide and the
    // sidebar stays.
    workspaceParts(*model).layoutModel.closePanel(P::project);
    EXPECT_TRUE(model->layout().sidebarVisible);
    workspaceParts(*model).layoutModel.closePanel(P::search);
    EXPECT_FALSE(model->layout().sidebarVisible);
    // Closing hides the sidebar but keeps the chosen tool.
    EXPECT_EQ(model->layout().leftTopTool, T::search);
    // The fallback is true, so false can only come from a value that was really stored.
    EXPECT_FALSE(workspaceParts(*model).workspaceState.boolValue(Key::leftContentVisible, true));

    // The services panel lives in the right column, not the dock.
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::tests);
    // The tests surface is open in the dock and must survive the closing of a panel that lives
    // elsewhere.
    workspaceParts(*model).layoutModel.closePanel(P::services);
    EXPECT_EQ(model->layout().resultsSurface, QuelboResultsSurface::tests);
}

TEST_F(WorkspaceModelTest, BookmarksToolOpensThenClosesTheBottomSlot)
{
    auto model = makeModel();
    workspaceParts(*model).layoutModel.selectToolWindow(T::bookmarks);
    EXPECT_EQ(model->layout().leftBottomTool, T::bookmarks);
    EXPECT_EQ(model->layout().focusedLeftSlot, QuelboLeftSlot::bottom);
    // Focus moved to the top slot in between: the second click only refocuses.
    workspaceParts(*model).layoutModel.focusLeftSlot(QuelboLeftSlot::top);
    // A click closes the tool when its slot already has the focus. Here the top slot has it, so
    // this click moves the focus back and the next one closes the tool.
    workspaceParts(*model).layoutModel.selectToolWindow(T::bookmarks);
    EXPECT_EQ(model->layout().leftBottomTool, T::bookmarks);
    workspaceParts(*model).layoutModel.selectToolWindow(T::bookmarks);
    EXPECT_FALSE(model->layout().leftBottomTool);
    // The stored tool is gone altogether rather than kept as an empty string, and the slot's
    // visibility is stored as false beside it.
    EXPECT_EQ(workspaceParts(*model).workspaceState.string(Key::leftBottomTool), std::nullopt);
    EXPECT_FALSE(workspaceParts(*model).workspaceState.boolValue(Key::leftBottomVisible, true));
}

TEST_F(WorkspaceModelTest, DetachingAndClosingTheExecutionWindow)
{
    auto model = makeModel();
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::console);
    // Drops whatever showing the console recorded, so the checks below see just what detaching,
    // docking and closing cause.
    terminals.calls.clear();
    workspaceParts(*model).layoutModel.detachPanel(P::execution);
    EXPECT_FALSE(model->layout().resultsSurface);
    // The dock is stored as collapsed, yet the stored surface remains "console" although the
    // layout itself no longer has one.
    EXPECT_TRUE(workspaceParts(*model).workspaceState.boolValue(Key::resultsCollapsed, false));
    EXPECT_EQ(workspaceParts(*model).workspaceState.string(Key::resultsSurface), QStringLiteral("console"));

    // Docking back stops nothing and closes the panel's window.
    FakePanelWindow window;
    // Registers the fake under the model's id and the panel, the key under which docking has to
    // find the window to close.
    QuelboDetachedPanelManager::shared().entries.insert({model->id(), P::execution}, {&window, model.get()});
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::run);
    EXPECT_TRUE(window.closed);
    EXPECT_FALSE(model->layout().detachedPanels.contains(P::execution));
    // Docking closes the window too, but must not be taken for the user closing it, which would
    // stop the running sessions.
    EXPECT_TRUE(terminals.calls.isEmpty());

    // Closing the detached window by hand stops the console and debug sessions.
    workspaceParts(*model).layoutModel.detachPanel(P::execution);
    workspaceParts(*model).layoutModel.panelWindowDidClose(P::execution);
    EXPECT_EQ(terminals.calls, (QStringList{QStringLiteral("stop console"), QStringLiteral("stop debug")}));
}

TEST_F(WorkspaceModelTest, ProjectPanelCannotBeRemoved)
{
    // The store is shared, so panels hidden earlier could still be in it; start from an empty set.
    QuelboWorkspacePanelVisibilityStore::shared().setHiddenPanels({});
    auto model = makeModel();
    // The request is ignored for the project panel, while the same call for structure takes
    // effect.
    workspaceParts(*model).layoutModel.removePanelFromToolbar(P::project);
    EXPECT_FALSE(QuelboWorkspacePanelVisibilityStore::shared().isHidden(P::project));
    workspaceParts(*model).layoutModel.removePanelFromToolbar(P::structure);
    EXPECT_TRUE(QuelboWorkspacePanelVisibilityStore::shared().isHidden(P::structure));
    EXPECT_FALSE(model->layout().leftBottomTool);
    // Revealing a hidden panel does two things: it takes the panel off the hidden list and opens
    // its tool in the left bottom slot.
    workspaceParts(*model).layoutModel.revealPanel(P::structure);
    EXPECT_FALSE(QuelboWorkspacePanelVisibilityStore::shared().isHidden(P::structure));
    EXPECT_EQ(model->layout().leftBottomTool, T::structure);
}

TEST_F(WorkspaceModelTest, PreviewNeedsAPreviewableFileAndASavedBuffer)
{
    // The upper-case suffix is deliberate input: the file has to count as previewable all the
    // same.
    write("README.MD", "# a\n");
    write("main2.py", "x\n");
    auto model = makeModel();
    // A Python file has no preview, so the request for split view leaves it in the editor mode.
    workspaceParts(*model).editorTabs.setEditorViewMode(QuelboEditorViewMode::split, url("main2.py"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.viewMode(url("main2.py")), QuelboEditorViewMode::editor);

    workspaceParts(*model).editorTabs.openFile(url("README.MD"));
    attachEditor(*model, QStringLiteral("# b\n"));
    // Loading "# a" and then reporting "# b" leaves the buffer with an unsaved change, matching
    // the text the attached editor returns.
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("# a\n"), url("README.MD"));
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("# b\n"), url("README.MD"));
    workspaceParts(*model).editorTabs.setEditorViewMode(QuelboEditorViewMode::preview, url("README.MD"));
    // The mode doesn't change at once. The buffer is saved first, and the preview follows from the
    // event loop; by then the file on disk holds "# b".
    EXPECT_EQ(workspaceParts(*model).editorTabs.viewMode(url("README.MD")), QuelboEditorViewMode::editor);
    QTRY_COMPARE(workspaceParts(*model).editorTabs.viewMode(url("README.MD")), QuelboEditorViewMode::preview);
    EXPECT_EQ(read("README.MD"), QByteArray("# b\n"));
}

// A notebook opens as its preview; its text is one click away and stays
// chosen once chosen.
TEST_F(WorkspaceModelTest, ANotebookOpensAsItsPreview)
{
    write("analysis.ipynb", "{\"cells\": [], \"metadata\": {}, \"nbformat\": 4, \"nbformat_minor\": 5}\n");
    write("notes.md", "# a\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("analysis.ipynb"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.viewMode(url("analysis.ipynb")), QuelboEditorViewMode::preview);
    EXPECT_EQ(workspaceParts(*model).editorTabs.viewMode(url("notes.md")), QuelboEditorViewMode::editor) << "other previewable files open as text";
    // An explicit choice wins over the notebook's default, so the following query must not fall
    // back to the preview.
    workspaceParts(*model).editorTabs.setEditorViewMode(QuelboEditorViewMode::editor, url("analysis.ipynb"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.viewMode(url("analysis.ipynb")), QuelboEditorViewMode::editor);
}

TEST_F(WorkspaceModelTest, PanelSizesAreStoredOneByOne)
{
    auto model = makeModel();
    // Taken after the model is built, so writes made during its construction don't count.
    const int before = workspaceParts(*model).workspaceState.writeCount();
    workspaceParts(*model).layoutModel.setPanelSizes(200, 250, 300, 190);
    workspaceParts(*model).layoutModel.savePanelSizes();
    // One write for each of the four sizes.
    EXPECT_EQ(workspaceParts(*model).workspaceState.writeCount() - before, 4);
    // A second model reads the sizes back from the store: the third argument, 300, returns as the
    // dock's height and the fourth, 190, as the AI column's width.
    auto again = makeModel();
    EXPECT_EQ(again->layout().dockHeight, 300);
    EXPECT_EQ(again->layout().aiColumnWidth, 190);
}

#include "LayoutTest.moc"
