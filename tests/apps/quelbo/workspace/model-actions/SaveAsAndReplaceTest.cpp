/*
 * Covers Save As and project-wide replace on real files, above all what must stay as it was when
 * an operation is refused or fails. Saving runs in the background, so each Save As is followed by
 * waitForSaves before files or tabs are read, while replace hands back a future. For an open file
 * the text comes from the editor and not from disk, which is why many tests give the two different
 * content. Replace works in one go with replaceAll, or as plan followed by apply, where apply
 * refuses if the text has changed since it was counted.
 */
#include "ModelActionsFixture.h"

#include "apps/quelbo/workspace/model/QuelboProjectReplaceModel.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// A file its owner cannot change: read-only for a user, and immutable as
// well for root, whom permissions do not stop.
class ReadOnlyFile {
public:
    // Permissions go first, since an immutable file no longer accepts a change of mode. The flag
    // is set only for root, who may set it and whom the mode bits would not hold back.
    explicit ReadOnlyFile(const QString &path) : path_(path)
    {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (::geteuid() == 0)
            immutable_ = setImmutable(true);
    }
    // Undone in reverse order: while the flag is set, the mode cannot be changed and the file
    // cannot be deleted with its folder.
    ~ReadOnlyFile()
    {
        if (immutable_)
            setImmutable(false);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // For an ordinary user the mode bits are enough. For root it depends on the flag, which some
    // file systems do not support, so a test has to ask before it relies on the lock.
    bool holds() const { return ::geteuid() != 0 || immutable_; }

private:
    // A read-only descriptor is enough to change the flags, and after the constructor's first step
    // an ordinary user could not open the file for writing anyway.
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Changes one bit of the flags just read and keeps the rest.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Skipped when reading failed: flags would then start from 0, and writing that back would
        // clear attributes the file already had.
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    QString path_;
    // True only after this object has set the flag, so the destructor does not clear one it did
    // not set.
    bool immutable_ = false;
};

// A void function of its own, because QTRY_VERIFY leaves by a plain return on failure.
void waitForSaves(QuelboWorkspaceModel &model) { QTRY_VERIFY(!workspaceParts(model).documentSaving.isSaving()); }

} // namespace

TEST_F(ModelActionsTest, SaveAsMovesTheTabAndLeavesTheOldFile)
{
    write("a.py", "old\n");
    write("b.py", "b\n");
    write("c.py", "c\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    workspaceParts(*model).editorTabs.openFile(url("c.py"));
    // Opening a.py again selects its tab without moving it, so the order stays b, a, c with the
    // middle tab selected.
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    attachEditor(*model, QStringLiteral("edited\n"));
    // Tells the model that the text differs from the loaded file, which is what makes the document
    // dirty.
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("a.py"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());

    workspaceParts(*model).documentSaving.saveFileTo(url("renamed.py"));
    waitForSaves(*model);
    EXPECT_EQ(read("renamed.py"), QByteArray("edited\n"));
    EXPECT_EQ(read("a.py"), QByteArray("old\n"));
    // The renamed file takes the place of a.py in the middle and is not added at the end.
    EXPECT_EQ(workspaceParts(*model).editorTabs.openFiles(), (QList<QUrl>{url("b.py"), url("renamed.py"), url("c.py")}));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("renamed.py"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    EXPECT_FALSE(model->errorMessage());
    // The saved Python file waits for its analysis; the old path has none.
    EXPECT_TRUE(workspaceParts(*model).savedFileAnalysis.hasPending(url("renamed.py")));
    EXPECT_FALSE(workspaceParts(*model).savedFileAnalysis.hasPending(url("a.py")));

    // Onto a file open in another tab: the tab stays first, the other goes.
    workspaceParts(*model).documentSaving.saveFileTo(url("c.py"));
    waitForSaves(*model);
    // The selected tab in second place now stands for c.py, and the older c.py tab in third place
    // is closed, so no file is open twice.
    EXPECT_EQ(workspaceParts(*model).editorTabs.openFiles(), (QList<QUrl>{url("b.py"), url("c.py")}));
    EXPECT_EQ(read("c.py"), QByteArray("edited\n"));
}

TEST_F(ModelActionsTest, SaveAsOntoItselfIsSaveAndTypingKeepsTheTab)
{
    write("a.py", "v1\n");
    auto model = openWith("a.py", QStringLiteral("mine\n"));
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("a.py"));
    // openWith loaded "v1" as the known content. The disk now holds something else, which is how
    // the save notices a change from outside.
    write("a.py", "someone else's\n");
    // Same path: the outside change is caught exactly as by Save.
    workspaceParts(*model).documentSaving.saveFileTo(url("./a.py"));
    waitForSaves(*model);
    // The address comes back without the "./", in the same form the tab uses.
    EXPECT_EQ(workspaceParts(*model).documentSaving.externalChangeConfirmationURL(), url("a.py"));
    EXPECT_EQ(read("a.py"), QByteArray("someone else's\n"));
    workspaceParts(*model).documentSaving.externalChangePromptURL();

    // Typing during Save As: the copy is written, the tab stays.
    editor.beforeAnswer = [&] { workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("mine!\n"), url("a.py")); };
    workspaceParts(*model).documentSaving.saveFileTo(url("copy.py"));
    waitForSaves(*model);
    // The change is reported just before the editor answers, but the editor's own content is
    // untouched, so the copy holds "mine" while the document has moved on to "mine!".
    EXPECT_EQ(read("copy.py"), QByteArray("mine\n"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));
    // The newer text has been saved nowhere, so the document has to stay dirty.
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    EXPECT_EQ(model->errorMessage(), QStringLiteral("The file changed while Save As was running. A copy was "
                                                            "written, but the current tab was left unchanged."));
}

TEST_F(ModelActionsTest, SaveAsRefusesABinaryTab)
{
    // The length is given because the data has a zero byte in the middle: without it the array
    // would end after the first byte.
    write("blob.dat", QByteArray("\xff\x00\x81", 3));
    auto model = openWith("blob.dat", QStringLiteral("text"));
    workspaceParts(*model).documentSaving.saveFileTo(url("blob.txt"));
    waitForSaves(*model);
    // The refusal must come before the target is created, so not even an empty file may be left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(file("blob.txt")));
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("blob.dat is not a text file. Quelbo opens it read-only so saving cannot re-encode and corrupt it."));
}

TEST_F(ModelActionsTest, ReplaceWritesAllFilesOrNone)
{
    write("one.py", "foo = 1\n");
    write("two.py", "FOO = 2\n");
    write("three.py", "Foo = 3\n");
    auto model = makeModel();
    const QList<QuelboReplaceTarget> targets{{url("one.py"), {}}, {url("two.py"), {}}, {url("three.py"), {}}};
    // The locked file is the last target, so writing one file after another without a way back
    // would already have changed the first two. It is locked only after its content is written.
    ReadOnlyFile locked(file("three.py"));
    ASSERT_TRUE(locked.holds());

    auto outcome = workspaceParts(*model).projectReplaceModel.replaceAll(QStringLiteral("foo"), QStringLiteral("bar"), targets);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.isFinished(); }));
    ASSERT_FALSE(outcome.result().has_value());
    // The message opens with the name of the file that stopped the replace, so the user knows
    // which one to look at.
    EXPECT_TRUE(outcome.result().error().description().startsWith(QStringLiteral("three.py: ")))
        << outcome.result().error().description().toStdString();
    EXPECT_EQ(read("one.py"), QByteArray("foo = 1\n"));
    EXPECT_EQ(read("two.py"), QByteArray("FOO = 2\n"));
    EXPECT_EQ(read("three.py"), QByteArray("Foo = 3\n"));
}

TEST_F(ModelActionsTest, ReplaceTakesTheEditorsTextAndMarksItSaved)
{
    write("open.py", "x = 1\n");
    write("other.py", "x = 2\n");
    auto model = openWith("open.py", QStringLiteral("x = 1\nx = unsaved\n"));
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("open.py"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());

    // The replacement looks like a reference to a capture group, but the expected files contain
    // "$1y" as it stands, so it has to be inserted literally.
    auto outcome = workspaceParts(*model).projectReplaceModel.replaceAll(QStringLiteral("x"), QStringLiteral("$1y"),
                                              {{url("open.py"), {}}, {url("other.py"), 1}, {QUrl::fromLocalFile(projectPath + "/"), {}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.isFinished(); }));
    // The project folder itself is no target: nothing is written.
    ASSERT_FALSE(outcome.result().has_value());
    EXPECT_EQ(outcome.result().error().refusal(), QuelboFindReplaceError::invalidTarget());
    // One bad target refuses the whole request, even though two good ones come before it.
    EXPECT_EQ(read("open.py"), QByteArray("x = 1\n"));

    outcome = workspaceParts(*model).projectReplaceModel.replaceAll(QStringLiteral("x"), QStringLiteral("$1y"), {{url("open.py"), {}}, {url("other.py"), 1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.isFinished(); }));
    ASSERT_TRUE(outcome.result().has_value());
    // Two matches in the editor's text and one in other.py. Counting open.py from disk would give
    // 2, because its second line exists only in the editor.
    EXPECT_EQ(*outcome.result(), 3);
    EXPECT_EQ(read("open.py"), QByteArray("$1y = 1\n$1y = unsaved\n"));
    EXPECT_EQ(read("other.py"), QByteArray("$1y = 2\n"));
    // The file now holds exactly what the editor shows, including the line that was unsaved, so
    // nothing is left to save.
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    // The written text goes into the editor as an edit Undo takes back.
    EXPECT_EQ(editor.calls.last(), QStringLiteral("replace"));
    EXPECT_EQ(editor.content, QStringLiteral("$1y = 1\n$1y = unsaved\n"));
}

TEST_F(ModelActionsTest, APlannedReplaceIsWrittenOnlyIfTheEditorStillShowsWhatWasCounted)
{
    write("open.py", "x = 1\n");
    write("other.py", "x = 2\n");
    auto model = openWith("open.py", QStringLiteral("x = 1\nx = unsaved\n"));
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("open.py"));
    const QList<QuelboReplaceTarget> targets{{url("open.py"), {}}, {url("other.py"), {}}};

    // The targets come from a callable that holds its own copy of the list, so it does not depend
    // on the local variable whenever it is called.
    auto planned = workspaceParts(*model).projectReplaceModel.plan(QStringLiteral("x"), QStringLiteral("y"), [targets] { return targets; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return planned.isFinished(); }));
    ASSERT_TRUE(planned.result().has_value());
    EXPECT_EQ(planned.result()->count, 3);
    EXPECT_EQ(read("open.py"), QByteArray("x = 1\n")) << "planning writes nothing";

    // Typing after the count: what was announced no longer holds.
    editor.content = QStringLiteral("x = 1\nx = unsaved x\n");
    // Only the editor's content changes and no change is reported, so apply has to read the editor
    // again. It would now replace 4 matches where 3 were announced.
    auto applied = workspaceParts(*model).projectReplaceModel.apply(*planned.result());
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.isFinished(); }));
    ASSERT_FALSE(applied.result().has_value());
    EXPECT_EQ(applied.result().error().refusal(), QuelboFindReplaceError::changedOnDisk(QStringLiteral("open.py")));
    EXPECT_EQ(read("open.py"), QByteArray("x = 1\n"));
    // other.py has not changed since the plan, yet it is left alone too: the plan is applied as a
    // whole or not at all.
    EXPECT_EQ(read("other.py"), QByteArray("x = 2\n"));

    // With the counted text back in the editor the same plan goes through, so a refused apply does
    // not use it up.
    editor.content = QStringLiteral("x = 1\nx = unsaved\n");
    applied = workspaceParts(*model).projectReplaceModel.apply(*planned.result());
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.isFinished(); }));
    ASSERT_TRUE(applied.result().has_value());
    EXPECT_EQ(*applied.result(), 3);
    EXPECT_EQ(read("open.py"), QByteArray("y = 1\ny = unsaved\n"));
    EXPECT_EQ(read("other.py"), QByteArray("y = 2\n"));
}
