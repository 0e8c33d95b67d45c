// Another program writes a file open in the real window, with each real
// editor: an unmodified file shows the new text at once, as one step Undo
// takes back; a modified one asks before anything replaces the typing.
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "tests/apps/quelbo/workspace/window/TypingWindow.h"

#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceConfirmations.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

const QByteArray original = "def greet(name):\n    return 'hello ' + name\n\n\nprint(greet('you'))\n";
const QByteArray formatted = "def greet(name):\n    return \"hello \" + name\n\n\nprint(greet(\"you\"))\n";

class FilesChangedOnDiskTest : public WorkspaceModelTest, public ::testing::WithParamInterface<QuelboEditorEngine> {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        TypingWindow::useEditorPage();
        write("app.py", original);
        model = makeSession();
        window = std::make_unique<TypingWindow>(model, GetParam(), url("app.py"), 0);
        ASSERT_TRUE(window->ready());
    }
    void TearDown() override
    {
        window.reset();
        model.reset();
        QuelboApplicationThreadPool::waitForCurrentWork();
        WorkspaceModelTest::TearDown();
    }

    // As a formatter or `git checkout` writes: into a new file renamed over
    // the old one; or as `echo >>` does, into the same file.
    void writeOutside(const QByteArray &bytes, bool replacing)
    {
        if (replacing) {
            const auto written = QuelboAtomicFile::writeAtomically(file("app.py"), bytes);
            ASSERT_TRUE(written) << written.error().toStdString();
        } else {
            QFile same(file("app.py"));
            ASSERT_TRUE(same.open(QIODevice::WriteOnly | QIODevice::Truncate));
            same.write(bytes);
        }
    }

    bool shows(const QByteArray &text)
    {
        return QTest::qWaitFor([&] { return window->editorText() == QString::fromUtf8(text); }, 20000);
    }

    QuelboWorkspaceConfirmations *confirmations() { return window->view().confirmations(); }

    TestSession model;
    std::unique_ptr<TypingWindow> window;
};

} // namespace

TEST_P(FilesChangedOnDiskTest, AnUnmodifiedFileFollowsTheDiskAndUndoGivesTheOldTextBack)
{
    struct Case {
        const char *name;
        bool replacing;
    };
    const Case cases[] = {{"written in place", false}, {"replaced by a rename", true}};
    QByteArray before = original;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray after = c.replacing ? formatted : formatted + "print('again')\n";
        writeOutside(after, c.replacing);
        ASSERT_TRUE(shows(after)) << window->editorText().toStdString();
        EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
        EXPECT_FALSE(workspaceParts(*model).documentSaving.outsideChangeConfirmationURL());

        // One step back is the old text, unsaved; the file keeps the new one.
        window->press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(shows(before)) << window->editorText().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
        EXPECT_EQ(read("app.py"), after);
        window->press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(shows(after));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentState.isDirty(); }, 10000));
        before = after;
    }
}

TEST_P(FilesChangedOnDiskTest, AModifiedFileAsksAndKeepsTheTypingUntilReload)
{
    window->typeLine(QStringLiteral("# 42"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    const QByteArray mine = "# 42\n" + original;

    // Keep Mine: the typing stays, unsaved, and the newer file is not touched.
    writeOutside(formatted, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmations()->shown(QuelboWorkspaceConfirmations::Alert::fileChangedOutside); }, 20000));
    EXPECT_EQ(window->editorText(), QString::fromUtf8(mine));
    EXPECT_EQ(read("app.py"), formatted);
    ASSERT_TRUE(confirmations()->press(QuelboWorkspaceConfirmations::Alert::fileChangedOutside, QStringLiteral("Keep Mine")));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    EXPECT_EQ(window->editorText(), QString::fromUtf8(mine));
    EXPECT_EQ(read("app.py"), formatted);

    // Reload: the file's text, clean; Undo gives the typing back.
    const QByteArray theirs = formatted + "print('theirs')\n";
    writeOutside(theirs, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmations()->shown(QuelboWorkspaceConfirmations::Alert::fileChangedOutside); }, 20000));
    ASSERT_TRUE(confirmations()->press(QuelboWorkspaceConfirmations::Alert::fileChangedOutside, QStringLiteral("Reload")));
    ASSERT_TRUE(shows(theirs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentState.isDirty(); }, 10000));
    window->press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(shows(mine));
    EXPECT_EQ(read("app.py"), theirs);
}

// The window's own save is no outside change: no question, no reload.
TEST_P(FilesChangedOnDiskTest, TheWindowsOwnSaveAsksNothing)
{
    window->typeLine(QStringLiteral("# 42"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read("app.py").startsWith("# 42\n") && !workspaceParts(*model).documentSaving.isSaving(); }, 10000));
    window->typeLine(QStringLiteral("# 43"));
    // The notices of the save's write have come and gone by the time the
    // folder's next change (a file beside it) is handed on.
    write("beside.txt", "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).projectTree.roots().size() == 1
                                          && workspaceParts(*model).projectTree.roots().first().children
                                          && std::ranges::any_of(*workspaceParts(*model).projectTree.roots().first().children,
                                                                 [](const QuelboFileNode &n) { return n.url.fileName() == "beside.txt"; }); },
                                20000));
    EXPECT_FALSE(workspaceParts(*model).documentSaving.outsideChangeConfirmationURL());
    EXPECT_TRUE(window->editorText().startsWith(QStringLiteral("# 42\n# 43\n")));
    // The page reports the typing in its own time: it is marked once it has.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    EXPECT_FALSE(workspaceParts(*model).documentSaving.outsideChangeConfirmationURL());
}

// Renaming the open file in the project renames its tab: the editor goes on
// showing the text under the new name, and typing then saves there.
TEST_P(FilesChangedOnDiskTest, RenamingTheOpenFileRenamesItsTab)
{
    write("other.py", "print('other')\n");
    workspaceParts(*model).editorTabs.openFile(url("other.py"));
    ASSERT_TRUE(shows("print('other')\n"));
    workspaceParts(*model).editorTabs.openFile(url("app.py"));
    ASSERT_TRUE(shows(original));

    workspaceParts(*model).fileOperations.renameProjectItem(url("app.py"), QStringLiteral("renamed.py"));
    EXPECT_FALSE(model->errorMessage()) << model->errorMessage()->toStdString();
    EXPECT_EQ(workspaceParts(*model).editorTabs.openFiles(), (QList<QUrl>{url("renamed.py"), url("other.py")}));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url("renamed.py")));
    // Nothing closes it a moment later either.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).projectTree.roots().size() == 1 && workspaceParts(*model).projectTree.roots().first().children
                                          && std::ranges::any_of(*workspaceParts(*model).projectTree.roots().first().children,
                                                                 [](const QuelboFileNode &n) { return n.url.fileName() == "renamed.py"; }); },
                                20000));
    ASSERT_TRUE(shows(original));
    EXPECT_EQ(workspaceParts(*model).editorTabs.openFiles(), (QList<QUrl>{url("renamed.py"), url("other.py")}));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());

    window->typeLine(QStringLiteral("# 44"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    EXPECT_TRUE(QTest::qWaitFor([&] { return read("renamed.py").contains("# 44"); }, 10000))
        << read("renamed.py").toStdString() << " / " << model->errorMessage().value_or(QString()).toStdString() << " / "
        << window->editorText().toStdString() << " / question " << workspaceParts(*model).documentSaving.externalChangeConfirmationURL().has_value()
        << workspaceParts(*model).documentSaving.readOnlySaveConfirmationURL().has_value();
    EXPECT_FALSE(QFileInfo::exists(file("app.py")));
}

INSTANTIATE_TEST_SUITE_P(BothEditors, FilesChangedOnDiskTest,
                         ::testing::Values(QuelboEditorEngine::ace, QuelboEditorEngine::native), editorEngineName);
