// File operations called through the window's model reach its tabs, its
// per-file states, its tree and its editor.
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

class ModelFileOperationsTest : public WorkspaceModelTest {
protected:
    static QStringList childNames(const QuelboWorkspaceModel &model)
    {
        QStringList names;
        if (!model.projectTree().roots().isEmpty() && model.projectTree().roots().first().children) {
            for (const auto &child : *model.projectTree().roots().first().children)
                names << child.url.fileName();
        }
        return names;
    }
};

TEST_F(ModelFileOperationsTest, RenamingTheOpenFileMovesItsTabStatesAndEditor)
{
    write("main.py", "print(1)\n");
    write("README.md", "# p\n");
    auto model = makeModel();
    FakeNativeCoordinator native;
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    workspaceParts(*model).editorBridge.attach(&native);
    workspaceParts(*model).editorTabs.openFile(url("main.py"));
    QTRY_VERIFY(workspaceParts(*model).editorTabs.selectedFileURL() == url("main.py"));
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("print(1)\n"), url("main.py"));
    workspaceParts(*model).editorTabs.setEditorViewMode(QuelboEditorViewMode::editor, url("main.py"));

    workspaceParts(*model).fileOperations.renameProjectItem(url("main.py"), QStringLiteral("app.py"));

    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_EQ(read("app.py"), "print(1)\n");
    EXPECT_FALSE(QFileInfo::exists(file("main.py")));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("app.py"));
    EXPECT_TRUE(workspaceParts(*model).editorTabs.openFiles().contains(url("app.py")));
    EXPECT_FALSE(workspaceParts(*model).editorTabs.openFiles().contains(url("main.py")));
    // The saved text moved with the file, so the renamed tab is clean.
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("print(1)\n"), url("app.py"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    EXPECT_TRUE(workspaceParts(*model).documentState.knownStamp(QUrl::fromLocalFile(file("app.py"))));
    EXPECT_FALSE(workspaceParts(*model).documentState.knownStamp(QUrl::fromLocalFile(file("main.py"))));
    EXPECT_EQ(native.calls.filter(QStringLiteral("move")),
              QStringList{QStringLiteral("move %1 -> %2").arg(file("main.py"), file("app.py"))});
    QTRY_VERIFY(childNames(*model).contains(QStringLiteral("app.py")));
    EXPECT_FALSE(childNames(*model).contains(QStringLiteral("main.py")));
    workspaceParts(*model).editorBridge.detach(&native);
}

TEST_F(ModelFileOperationsTest, TrashingTheOpenFileClosesItsTab)
{
    write("main.py", "x = 1\n");
    write("other.py", "");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("other.py"));
    workspaceParts(*model).editorTabs.openFile(url("main.py"));
    QTRY_VERIFY(workspaceParts(*model).editorTabs.selectedFileURL() == url("main.py"));

    workspaceParts(*model).fileOperations.moveProjectItemToTrash(url("main.py"));

    EXPECT_FALSE(QFileInfo::exists(file("main.py")));
    EXPECT_EQ(workspaceParts(*model).editorTabs.openFiles(), QList<QUrl>{url("other.py")});
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("other.py"));
    QTRY_VERIFY(!childNames(*model).contains(QStringLiteral("main.py")));
}

TEST_F(ModelFileOperationsTest, CutAndPasteThroughTheModelUpdatesItsPasteFlag)
{
    write("a.py", "a\n");
    QDir().mkpath(file("pkg"));
    auto model = makeModel();
    workspaceParts(*model).fileOperations.copyProjectItem(url("a.py"), true);
    EXPECT_TRUE(workspaceParts(*model).fileOperations.projectClipboard().has_value());
    workspaceParts(*model).fileOperations.pasteProjectItem(url("pkg"));
    EXPECT_EQ(read("pkg/a.py"), "a\n");
    EXPECT_FALSE(QFileInfo::exists(file("a.py")));
    EXPECT_FALSE(workspaceParts(*model).fileOperations.projectClipboard().has_value());
}

} // namespace
