// The recent files and Back and Forward as the window's opens record them,
// and the navigation model's own answers at its edges.
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/model/QuelboNavigationModel.h"

#include <QSignalSpy>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

// Files f0.py to f20.py are opened in turn, so the 21st open pushes f0.py, the oldest, off the
// end. The list runs newest first, which is why f20.py is its first entry.
TEST_F(WorkspaceModelTest, TwentyOneRecentFilesKeepTheNewestTwenty)
{
    auto model = makeModel();
    for (int i = 0; i < 21; ++i) {
        write(QStringLiteral("f%1.py").arg(i), "");
        workspaceParts(*model).editorTabs.openFile(url(QStringLiteral("f%1.py").arg(i)));
    }
    const auto &recentFiles = workspaceParts(*model).navigationModel.state().recentFiles;
    EXPECT_EQ(recentFiles.size(), 20);
    EXPECT_EQ(recentFiles.first(), url("f20.py"));
    EXPECT_FALSE(recentFiles.contains(url("f0.py")));
}

// The inner block destroys the first model before the second is made, so the places the second one
// knows must have come from storage that outlives a model. The later steps then walk Back and
// Forward over that restored state.
TEST_F(WorkspaceModelTest, BackAndForwardSurviveRecreatingTheModel)
{
    write("a.py", "one\ntwo\nthree\n");
    write("b.py", "b\n");
    {
        auto model = makeModel();
        workspaceParts(*model).editorTabs.openFile(url("a.py"));
        // The caret has to be set before b.py opens: the place being left is recorded from the
        // selected file and the current caret, giving a.py at 3:2. Opening a.py itself left no
        // place behind, hence a single entry.
        workspaceParts(*model).documentState.setEditorStatus(QuelboEditorCaretStatus{3, 2});
        workspaceParts(*model).editorTabs.openFile(url("b.py"), 1);
        EXPECT_EQ(workspaceParts(*model).navigationModel.state().backStack.size(), 1);
    }
    auto model = makeModel();
    // Bound by reference, so the check after navigateBack reads the updated stacks without asking
    // for the state again.
    const auto &navigation = workspaceParts(*model).navigationModel.state();
    ASSERT_EQ(navigation.backStack.size(), 1);
    EXPECT_EQ(navigation.backStack.first(), (QuelboNavigationLocation{QStringLiteral("a.py"), 3, 2}));
    EXPECT_EQ(navigation.recentFiles.first(), url("b.py"));

    attachEditor(*model, QStringLiteral("b\n"));
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    workspaceParts(*model).documentState.setEditorStatus(QuelboEditorCaretStatus{1, 1});
    // Attaching and opening may have logged calls of their own. Clearing the log leaves just what
    // Back causes, a reveal written as path:line:column.
    editor.calls.clear();
    workspaceParts(*model).navigationModel.navigateBack();
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));
    EXPECT_EQ(editor.calls, QStringList{QStringLiteral("reveal a.py:3:2")});
    EXPECT_EQ(navigation.forwardStack.size(), 1);
    workspaceParts(*model).navigationModel.navigateForward();
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py"));

    // Entries of deleted files are dropped on restore.
    QFile::remove(file("a.py"));
    // Forward has put a.py back on the stored back stack, so this model meets an entry whose file
    // is gone. The check accepts an empty stack or one that starts with another file.
    auto again = makeModel();
    const auto &restored = workspaceParts(*again).navigationModel.state();
    EXPECT_TRUE(restored.backStack.isEmpty() || restored.backStack.first().relativePath != "a.py");
}

TEST_F(WorkspaceModelTest, BackStackKeepsTheNewestFifty)
{
    auto model = makeModel();
    write("f.py", QByteArray(200, '\n'));
    workspaceParts(*model).editorTabs.openFile(url("f.py"));
    for (int i = 1; i <= 60; ++i) {
        workspaceParts(*model).documentState.setEditorStatus(QuelboEditorCaretStatus{i, 1});
        workspaceParts(*model).editorTabs.openFile(url("f.py"), i + 100);
    }
    const auto &navigation = workspaceParts(*model).navigationModel.state();
    EXPECT_EQ(navigation.backStack.size(), 50);
    // The back stack grows at its end, the opposite of the recent files, where the newest comes
    // first.
    EXPECT_EQ(navigation.backStack.last().line, 60);
    EXPECT_TRUE(navigation.forwardStack.isEmpty());
}

// The model on its own, the window played by its hooks: reopening the place
// the caret is at records nothing, a place whose file is gone leaves its
// stack without being opened, and what is stored is what a new model reads.
TEST_F(WorkspaceModelTest, NavigationRecordsOnlyMovesAndOpensOnlyPlacesThatExist)
{
    write("a.py", "a\n");
    write("b.py", "b\n");
    const QUrl project = QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(projectPath)));
    QuelboWorkspaceWindowStateStore store(project, defaults);
    // The hooks capture these locals by reference, so assigning to them is how the test moves the
    // window's selection and caret. They are declared before the model so that they outlive it.
    std::optional<QUrl> selected = url("a.py");
    QuelboEditorCaretStatus caret{4, 1};
    QStringList opened;
    QuelboNavigationModel::Hooks hooks;
    hooks.selectedFile = [&] { return selected; };
    hooks.caret = [&] { return caret; };
    hooks.openFile = [&](const QUrl &fileURL, qint64 line, qint64 column) {
        opened << QStringLiteral("%1:%2:%3").arg(QFileInfo(fileURL.path()).fileName()).arg(line).arg(column);
    };
    QuelboNavigationModel navigation(project, store, hooks);
    QSignalSpy changed(&navigation, &QuelboNavigationModel::changed);

    navigation.recordOpening(url("a.py"), 4, true);
    EXPECT_TRUE(navigation.state().backStack.isEmpty());
    // Recorded while the hooks still answer a.py at 4:1, which is the place that goes on the
    // stack. Changing selected and caret first would record b.py as the place left.
    navigation.recordOpening(url("b.py"), std::nullopt, true);
    selected = url("b.py");
    caret = QuelboEditorCaretStatus{};
    EXPECT_EQ(navigation.state().backStack, (QList<QuelboNavigationLocation>{{QStringLiteral("a.py"), 4, 1}}));
    EXPECT_EQ(navigation.state().recentFiles, (QList<QUrl>{url("b.py"), url("a.py")}));

    QFile::remove(file("a.py"));
    // The one place to go back to has lost its file, so it is dropped and nothing opens. The
    // current place, b.py at 1:1, still lands on the forward stack, which is what the next Forward
    // opens.
    navigation.navigateBack();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(navigation.state().backStack.isEmpty());
    navigation.navigateForward();
    EXPECT_EQ(opened, QStringList{QStringLiteral("b.py:1:1")});
    // Two recordings, one Back and one Forward: the Back that opened nothing still signals,
    // because the stacks changed.
    EXPECT_EQ(changed.count(), 4);

    // No hooks are given, so what this model knows comes from the store alone. The back entry is
    // the place Forward left, b.py at 1:1, and a.py is missing from the recent files because it no
    // longer exists on disk.
    QuelboNavigationModel reread(project, store, {});
    EXPECT_EQ(reread.state().backStack, (QList<QuelboNavigationLocation>{{QStringLiteral("b.py"), 1, 1}}));
    EXPECT_TRUE(reread.state().forwardStack.isEmpty());
    EXPECT_EQ(reread.state().recentFiles, QList<QUrl>{url("b.py")});
}
